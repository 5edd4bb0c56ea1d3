// ScriptTimeZone (platform/script_time_zone.h) over the C library's local
// time, which the Linux component's dates use for getTimezoneOffset.
#include <cmath>
#include <cstdint>
#include <ctime>
#include <optional>
#include <unordered_map>

#include "platform/script_time_zone.h"

struct ScriptTimeZone::State {
  // The offset of each hour since 1970 read so far that has the same offset
  // at its first and last second. A zone's offset changes at most once within
  // an hour, and a pool's times fall within a few hours of one day.
  std::unordered_map<int64_t, double> hour_minutes;
};

ScriptTimeZone::ScriptTimeZone() : state_(std::make_unique<State>()) {
  ::tzset();  // TZ may have changed since the last reading
}

ScriptTimeZone::~ScriptTimeZone() = default;
ScriptTimeZone::ScriptTimeZone(ScriptTimeZone&&) noexcept = default;
ScriptTimeZone& ScriptTimeZone::operator=(ScriptTimeZone&&) noexcept = default;

namespace {

constexpr time_t kHourSeconds = 3600;

// The minutes to add to the local time at `seconds` to get UTC; nothing where
// the C library has no local time for it.
std::optional<double> OffsetAt(time_t seconds) {
  struct tm local {};
  if (!::localtime_r(&seconds, &local)) return std::nullopt;
  return static_cast<double>(-local.tm_gmtoff) / 60;
}

time_t FloorDiv(time_t a, time_t b) { return a / b - (a % b < 0 ? 1 : 0); }

}  // namespace

std::optional<double> ScriptTimeZone::OffsetMinutes(double ms) const {
  if (!std::isfinite(ms)) return std::nullopt;
  const time_t seconds = static_cast<time_t>(std::floor(ms / 1000));
  const time_t hour = FloorDiv(seconds, kHourSeconds);
  std::unordered_map<int64_t, double>& hour_minutes = state_->hour_minutes;
  if (auto known = hour_minutes.find(hour); known != hour_minutes.end()) return known->second;
  const std::optional<double> offset = OffsetAt(seconds);
  if (!offset) return offset;
  if (OffsetAt(hour * kHourSeconds) == offset && OffsetAt(hour * kHourSeconds + kHourSeconds - 1) == offset) {
    hour_minutes.emplace(hour, *offset);
  }
  return offset;
}
