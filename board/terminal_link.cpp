#include "board/terminal_link.h"

#include "board/table_columns.h"
#include "board/terminal_window.h"
#include "platform/encoding.h"

namespace {

// The digit value of the character at `pos` and its length, or -1.
int DigitAt(const Text& text, size_t pos, size_t* length) {
  unsigned char c = static_cast<unsigned char>(text[pos]);
  if (c >= '0' && c <= '9') {
    *length = 1;
    return c - '0';
  }
  if (c == 0xA3 && pos + 1 < text.size()) {
    unsigned char t = static_cast<unsigned char>(text[pos + 1]);
    if (t >= 0xB0 && t <= 0xB9) {  // full-width digits of GBK
      *length = 2;
      return t - 0xB0;
    }
  }
  return -1;
}

}  // namespace

std::optional<int32_t> MarketPrefixedCode(const Text& code) {
  constexpr int kCodeDigits = 6;
  int32_t value = 0;
  int first_digit = -1, digits = 0;
  size_t length = 0;
  for (size_t pos = 0; pos < code.size(); pos += length) {
    const int digit = DigitAt(code, pos, &length);
    // A sign, a letter, a point or a seventh digit: not a stock code.
    if (digit < 0 || ++digits > kCodeDigits) return std::nullopt;
    if (first_digit < 0) first_digit = digit;
    value = value * 10 + digit;
  }
  if (digits != kCodeDigits) return std::nullopt;
  return (first_digit == 6 ? 7'000'000 : 6'000'000) + value;
}

std::optional<WindowHandle> FindTerminalWindow(const BoardServices& services) {
  return LastTerminalWindow(services.top_level_windows(), services.window_title, services.window_class);
}

void SendToTerminal(const BoardServices& services, int32_t code) {
  if (std::optional<WindowHandle> terminal = FindTerminalWindow(services)) {
    // Not looked at: a terminal that went away since the search gets nothing
    // and nobody is told, and Wine is not asked instead.
    services.post_registered_message(*terminal, "Stock", code, 0);
    return;
  }
  // A terminal under Wine is a Win32 window that no X11 message reaches: its
  // own session's search and post, asked only when the desktop has none.
  if (services.post_to_wine_terminal(code)) return;
  services.show_message_box(Gbk("请打开通达信！"), Gbk("信息："), MessageBoxIcon::kNone);
}

void OnTableDoubleClicked(const Board& board, int32_t row) {
  const GridModel& table = *board.table;
  // The header holds no stock.
  if (row < table.FixedRowCount()) return;
  CellValue value = table.GetCellData(row, kCodeColumn);
  const Text* code = std::get_if<Text>(&value);
  // Past the table, or one of the empty rows at the end: there is no stock to show.
  if (code == nullptr || code->empty()) return;
  // Any other text would reach the terminal as some other stock's number.
  std::optional<int32_t> prefixed = MarketPrefixedCode(*code);
  if (!prefixed) {
    board.services.show_message_box(Gbk("该行没有股票代码！"), Gbk("信息："), MessageBoxIcon::kNone);
    return;
  }
  SendToTerminal(board.services, *prefixed);
}
