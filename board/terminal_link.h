// The link to the trading terminal: a double-click on the table sends the
// cursor row's stock code, market digit in front, to the terminal's main
// window as the registered message "Stock", or asks the user to open it.
#pragma once

#include <cstdint>

#include "grid/grid_model.h"
#include "platform/desktop.h"

void OnTableDoubleClicked(const GridModel& table);

// "7" in front of a code starting with "6", else "6", read as an integer from
// its leading run of digits (full-width GBK digits included).
int32_t MarketPrefixedCode(const Text& code);

// Posts the code to the last matching terminal window on the desktop, else to
// one under Wine, or shows the warning box when neither has one.
void SendToTerminal(int32_t code);
// Remembers `window` when its title holds "通达信" and its class "TdxW_MainFrame_Class".
void MatchTerminalWindow(WindowHandle window);
