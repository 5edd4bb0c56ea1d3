// The link to the trading terminal: a double-click on the table sends the
// cursor row's stock code, market digit in front, to the terminal's main
// window as the registered message "Stock", or asks the user to open it.
#pragma once

#include <cstdint>
#include <optional>

#include "board/board.h"
#include "board/board_services.h"

// Sends the code of the board's table at its cursor row; nothing without a
// cursor row or on a row with no code.
void OnTableDoubleClicked(const Board& board);

// "7" in front of a code starting with "6", else "6", read as an integer from
// its leading run of digits (full-width GBK digits included).
int32_t MarketPrefixedCode(const Text& code);

// True when the window's title holds "通达信" and its class "TdxW_MainFrame_Class".
bool MatchTerminalWindow(const BoardServices& services, WindowHandle window);
// The last top-level window that MatchTerminalWindow accepts; none when no window matches.
std::optional<WindowHandle> FindTerminalWindow(const BoardServices& services);
// Posts the code to the terminal window FindTerminalWindow finds, else to one
// under Wine, or shows the warning box when neither has one.
void SendToTerminal(const BoardServices& services, int32_t code);
