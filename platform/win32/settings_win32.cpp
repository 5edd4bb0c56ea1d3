// ReadSetting (platform/settings.h) on Windows: the environment's wide text,
// so that a value the ANSI code page cannot spell still arrives whole.
#include <windows.h>

#include <string>

#include "platform/settings.h"
#include "platform/win32/wide_text_win32.h"

std::optional<std::string> ReadSetting(const char* name) {
  const std::wstring wide_name(name, name + std::char_traits<char>::length(name));  // names are ASCII
  SetLastError(ERROR_SUCCESS);
  const std::wstring value = EnvironmentWide(wide_name.c_str());
  if (value.empty() && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
  return Utf8FromWide(value);
}
