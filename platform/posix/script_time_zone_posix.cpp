// ScriptTimeZone (platform/script_time_zone.h) over the C library's local
// time, which the Linux component's dates use for getTimezoneOffset.
#include <cmath>
#include <ctime>

#include "platform/script_time_zone.h"

ScriptTimeZone::ScriptTimeZone() {
  ::tzset();  // TZ may have changed since the last reading
}

namespace {

constexpr time_t kHourSeconds = 3600;

// The minutes to add to the local time at `seconds` to get UTC, or NaN.
double OffsetAt(time_t seconds) {
  struct tm local {};
  if (!::localtime_r(&seconds, &local)) return std::nan("");
  return static_cast<double>(-local.tm_gmtoff) / 60;
}

time_t FloorDiv(time_t a, time_t b) { return a / b - (a % b < 0 ? 1 : 0); }

}  // namespace

std::optional<double> ScriptTimeZone::OffsetMinutes(double ms) const {
  if (!std::isfinite(ms)) return std::nan("");
  const time_t seconds = static_cast<time_t>(std::floor(ms / 1000));
  const time_t hour = FloorDiv(seconds, kHourSeconds);
  if (auto known = hour_minutes_.find(hour); known != hour_minutes_.end()) return known->second;
  const double offset = OffsetAt(seconds);
  if (std::isnan(offset)) return offset;
  const double first = OffsetAt(hour * kHourSeconds), last = OffsetAt(hour * kHourSeconds + kHourSeconds - 1);
  if (first == offset && last == offset) hour_minutes_.emplace(hour, offset);
  return offset;
}
