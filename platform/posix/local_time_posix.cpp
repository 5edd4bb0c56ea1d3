// NowUnixSeconds and ToLocalTime (platform/local_time.h) over the C library's local time.
#include <ctime>

#include "platform/local_time.h"

int64_t NowUnixSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

LocalDateTime ToLocalTime(int64_t unix_seconds) {
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm local{};
  ::tzset();  // TZ may have changed since the last call
  if (!::localtime_r(&t, &local)) return {};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}
