#include "board/terminal_link.h"

#include <limits>

#include "platform/encoding.h"
#include "platform/terminal_window.h"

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

int32_t MarketPrefixedCode(const Text& code) {
  Text text = (!code.empty() && code[0] == '6' ? "7" : "6") + code;
  int64_t value = 0;
  size_t length = 0;
  for (size_t pos = 0; pos < text.size(); pos += length) {
    int digit = DigitAt(text, pos, &length);
    if (digit < 0) break;
    // A code too long for 32 bits stays at the largest number rather than wrapping.
    value = std::min<int64_t>(value * 10 + digit, std::numeric_limits<int32_t>::max());
  }
  return static_cast<int32_t>(value);
}

bool MatchTerminalWindow(const BoardServices& services, WindowHandle window) {
  return IsTerminalWindow(services.window_title(window), services.window_class(window));
}

std::optional<WindowHandle> FindTerminalWindow(const BoardServices& services) {
  std::optional<WindowHandle> found;
  for (WindowHandle window : services.top_level_windows()) {
    if (MatchTerminalWindow(services, window)) found = window;
  }
  return found;
}

void SendToTerminal(const BoardServices& services, int32_t code) {
  if (std::optional<WindowHandle> terminal = FindTerminalWindow(services)) {
    services.post_registered_message(*terminal, "Stock", code, 0);
    return;
  }
  // A terminal under Wine is a Win32 window that no X11 message reaches: its
  // own session's search and post, asked only when the desktop has none.
  if (services.post_to_wine_terminal(code)) return;
  services.show_message_box(Gbk("请打开通达信！"), Gbk("信息："), MessageBoxIcon::kNone);
}

void OnTableDoubleClicked(const Board& board) {
  const GridModel& table = *board.table;
  CellValue value = table.GetCellData(table.GetCursorRow(), 1);
  const Text* code = std::get_if<Text>(&value);
  // No focus cell, or one of the empty rows at the end: there is no stock to show.
  if (code == nullptr || code->empty()) return;
  SendToTerminal(board.services, MarketPrefixedCode(*code));
}
