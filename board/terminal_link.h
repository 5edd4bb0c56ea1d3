// The link to the trading terminal: a double-click on the table sends the
// stock code of the row under the pointer, market digit in front, to the
// terminal's main window as the registered message "Stock", or asks the user
// to open it.
#pragma once

#include <cstdint>
#include <optional>

#include "board/board.h"
#include "board/board_services.h"

// Sends the code in column 1 of `row`, the data row that was double-clicked
// (-1 for none). Nothing for no row or an empty code; a cell that holds no
// stock code is told in a box and sends nothing.
void OnTableDoubleClicked(const Board& board, int32_t row);

// A stock code is exactly six digits, ASCII or the full-width digits of GBK
// (read as their ASCII digits). For one: "7" in front when it starts with 6
// (Shanghai), else "6", read as an integer (7600519, 6000001); for any other
// text, none.
std::optional<int32_t> MarketPrefixedCode(const Text& code);

// The last top-level window whose title holds "通达信" and whose class is
// "TdxW_MainFrame_Class"; none when no window matches.
std::optional<WindowHandle> FindTerminalWindow(const BoardServices& services);
// Posts the code to the terminal window FindTerminalWindow finds, else to one
// under Wine, or shows the warning box when neither has one.
void SendToTerminal(const BoardServices& services, int32_t code);
