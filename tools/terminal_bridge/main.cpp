// terminal-bridge.exe: the Linux board's helper in the Wine session of the
// trader's terminal. For every line on standard input (a market-prefixed code
// in decimal) it posts "Stock" to the terminal's main window and answers
// "posted" or "not found" on a line of its own; it ends at the end of input.
#include <windows.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "board/terminal_window.h"
#include "platform/win32/window_search_win32.h"
#include "platform/wine_bridge_protocol.h"

namespace {

// Longer lines cannot hold a 32-bit code; they are answered "not found".
constexpr size_t kLongestLine = 32;

bool ParseCode(std::string_view line, int32_t* code) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), *code);
  return error == std::errc() && end == line.data() + line.size() && !line.empty();
}

std::string_view Deliver(std::string_view line) {
  int32_t code = 0;
  if (!ParseCode(line, &code)) return kBridgeAnswerNotFound;
  HWND terminal =
      LastTerminalWindow(win32::TopLevelWindows(), win32::WindowTitle, win32::WindowClass).value_or(nullptr);
  if (terminal == nullptr || !win32::PostStockMessage(terminal, code)) return kBridgeAnswerNotFound;
  return kBridgeAnswerPosted;
}

bool Answer(HANDLE out, std::string_view answer) {
  std::string line(answer);
  line += '\n';
  DWORD written = 0;
  return WriteFile(out, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) && written == line.size();
}

}  // namespace

int main() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  std::string line;
  bool too_long = false;
  char chunk[256];
  DWORD read = 0;
  while (ReadFile(in, chunk, sizeof chunk, &read, nullptr) && read > 0) {
    for (DWORD i = 0; i < read; ++i) {
      if (chunk[i] != '\n') {
        if (line.size() < kLongestLine) {
          line += chunk[i];
        } else {
          too_long = true;
        }
        continue;
      }
      if (!Answer(out, too_long ? kBridgeAnswerNotFound : Deliver(line))) return 1;
      line.clear();
      too_long = false;
    }
  }
  return 0;
}
