// NowUnixSeconds and ToLocalTime (platform/local_time.h) over the system's time
// zone. The C library's localtime would read TZ in its own form, which an
// Olson name such as Asia/Shanghai is not.
#include <windows.h>

#include <ctime>

#include "platform/local_time.h"

namespace {

// 100-nanosecond intervals from 1601-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochInFileTime = 116444736000000000LL;

}  // namespace

int64_t NowUnixSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

LocalDateTime ToLocalTime(int64_t unix_seconds) {
  const uint64_t ticks = static_cast<uint64_t>(unix_seconds * 10000000LL + kUnixEpochInFileTime);
  FILETIME utc{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc_parts{}, local{};
  if (!FileTimeToSystemTime(&utc, &utc_parts) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc_parts, &local)) {
    return {};
  }
  return {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
}
