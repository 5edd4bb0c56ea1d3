/*
 * Composes one error text, sends it to stderr and, where a box is possible, shows it there too
 * before ending the process. stderr comes first, so the text is out before the box is tried.
 */
#include "app/fatal_error.h"

#include <cstdio>
#include <cstdlib>

#include "platform/encoding.h"
#include "platform/message_box.h"

namespace {

Text BoxText(const Text& message, std::optional<int> code) {
  Text text = Gbk("运行时出错!\n");
  // Tests for presence, not value: a code of 0 still gets its line.
  if (code) {
    text.append(Gbk("错误代码："));
    text.append(std::to_string(*code));
    text.push_back('\n');
  }
  text.append(Gbk("错误信息："));
  text.append(message);
  return text;
}

[[noreturn]] void EndWithMinusOne() {
  std::fflush(nullptr);
  // Skips destructors and atexit functions; a POSIX parent sees status 255.
  std::_Exit(-1);
}

}  // namespace

void FatalError(const Text& message, std::optional<int> code) {
  Text text = BoxText(message, code);
  std::fprintf(stderr, "%s\n", GbkToUtf8(text).c_str());
  ShowMessageBox(text, Gbk("错误"), MessageBoxIcon::kError);
  EndWithMinusOne();
}

void FatalErrorWithoutBox(const Text& message, const std::string& reason) {
  std::fprintf(stderr, "%s\nlimitup-board: no error box: %s\n", GbkToUtf8(BoxText(message, std::nullopt)).c_str(),
               reason.c_str());
  EndWithMinusOne();
}
