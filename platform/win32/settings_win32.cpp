// ReadSetting (platform/settings.h) on Windows: the environment's wide text,
// so that a value the ANSI code page cannot spell still arrives whole.
#include <windows.h>

#include <optional>
#include <string>

#include "platform/settings.h"
#include "platform/win32/wide_text_win32.h"

std::optional<std::string> ReadSetting(const char* name) {
  const std::optional<std::wstring> value = EnvironmentWide(WideFromUtf8(name).c_str());
  if (!value) return std::nullopt;
  return Utf8FromWide(*value);
}
