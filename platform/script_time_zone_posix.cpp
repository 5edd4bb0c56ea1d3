// ScriptTimeZone (platform/script_time_zone.h) over the C library's local
// time, which the Linux component's dates use for getTimezoneOffset.
#include <cmath>
#include <ctime>

#include "platform/script_time_zone.h"

ScriptTimeZone::ScriptTimeZone() {
  ::tzset();  // TZ may have changed since the last reading
}

std::optional<double> ScriptTimeZone::OffsetMinutes(double ms) const {
  if (!std::isfinite(ms)) return std::nan("");
  const time_t seconds = static_cast<time_t>(std::floor(ms / 1000));
  struct tm local {};
  if (!::localtime_r(&seconds, &local)) return std::nan("");
  return static_cast<double>(-local.tm_gmtoff) / 60;
}
