// The command-line arguments (platform/command_line.h) on Windows: read from the
// wide command line, since main()'s are in the system's ANSI code page, which
// turns every character it lacks into "?" (涨停原因.txt on an English system)
// and gives GBK, not UTF-8, on a Chinese one.
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include "platform/command_line.h"
#include "platform/win32/wide_text_win32.h"

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return {argv, argv + argc};
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return arguments;
}
