// The program's settings, which are environment variables: read here the same
// way on both builds, as UTF-8 text.
#pragma once

#include <optional>
#include <string>

// The variable `name` (UTF-8), empty when it is set to the empty text;
// nothing when it is not set (settings_posix.cpp, settings_win32.cpp).
std::optional<std::string> ReadSetting(const char* name);
