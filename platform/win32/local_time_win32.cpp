// NowUnixSeconds and ToLocalTime (platform/local_time.h) over the system's time
// zone. The C library's localtime would read TZ in its own form, which an
// Olson name such as Asia/Shanghai is not.
#include <windows.h>

#include <ctime>

#include "platform/local_time.h"
#include "platform/win32/file_time_win32.h"

int64_t NowUnixSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

LocalDateTime ToLocalTime(int64_t unix_seconds) {
  const FILETIME utc = FileTimeFromUnixSeconds(unix_seconds);
  SYSTEMTIME utc_parts{}, local{};
  if (!FileTimeToSystemTime(&utc, &utc_parts) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc_parts, &local)) {
    return {};
  }
  return {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
}
