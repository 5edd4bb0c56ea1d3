#include "board/terminal_window.h"

#include "base/gbk_text.h"

namespace {

// "通达信" in GBK, written as bytes so that the rule needs no converter.
constexpr char kTerminalTitle[] = "\xCD\xA8\xB4\xEF\xD0\xC5";
constexpr char kTerminalClass[] = "TdxW_MainFrame_Class";

}  // namespace

bool IsTerminalWindow(const Text& title, const Text& window_class) {
  return GbkContains(title, kTerminalTitle) && GbkContains(window_class, kTerminalClass);
}
