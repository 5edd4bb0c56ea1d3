#include "app/fatal_error.h"

#include <cstdio>
#include <cstdlib>

#include "platform/desktop.h"
#include "platform/encoding.h"

void FatalError(const Text& message, std::optional<int> code) {
  Text text = Gbk("运行时出错!\n");
  if (code) {
    text.append(Gbk("错误代码："));
    text.append(std::to_string(*code));
    text.push_back('\n');
  }
  text.append(Gbk("错误信息："));
  text.append(message);
  std::fprintf(stderr, "%s\n", GbkToUtf8(text).c_str());
  ShowMessageBox(text, Gbk("错误"), MessageBoxIcon::kError);
  std::fflush(nullptr);
  std::_Exit(-1);
}
