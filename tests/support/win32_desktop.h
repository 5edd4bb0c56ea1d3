// What the Windows build's window tests need of the session they run in: an X
// display for Wine to draw on, and the ANSI code page that a run asks for.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>

// Why no window can be shown here, or nothing when one can.
inline std::optional<std::string> NoDesktopReason() {
  if (GetEnvironmentVariableA("DISPLAY", nullptr, 0) == 0) return "Wine draws windows only on an X display";
  return std::nullopt;
}

// The ANSI code page that LIMITUP_TEST_ANSI_CODE_PAGE asks the run for (Wine
// takes it from the locale), or nothing when any will do.
inline std::optional<UINT> RequestedAnsiCodePage() {
  const char* code_page = std::getenv("LIMITUP_TEST_ANSI_CODE_PAGE");
  if (!code_page || !*code_page) return std::nullopt;
  return static_cast<UINT>(std::strtoul(code_page, nullptr, 10));
}
