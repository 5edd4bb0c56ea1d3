// ScriptTimeZone (platform/script_time_zone.h) over the system's time zone
// information, which the system's script component reads for every date.
// Only a zone without daylight saving is known here: the component's own
// rule for the others stays the engine's.
#include <windows.h>

#include <optional>

#include "platform/script_time_zone.h"

struct ScriptTimeZone::State {
  // The offset of a zone that keeps one all year, where that is all the
  // component asks of the system.
  std::optional<double> fixed_minutes;
};

ScriptTimeZone::ScriptTimeZone() : state_(std::make_unique<State>()) {
  TIME_ZONE_INFORMATION zone{};
  if (GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) return;
  // A zone without a change of offset in its year has no date of change.
  if (zone.StandardDate.wMonth == 0 || zone.DaylightDate.wMonth == 0) state_->fixed_minutes = zone.Bias;
}

ScriptTimeZone::~ScriptTimeZone() = default;
ScriptTimeZone::ScriptTimeZone(ScriptTimeZone&&) noexcept = default;
ScriptTimeZone& ScriptTimeZone::operator=(ScriptTimeZone&&) noexcept = default;

std::optional<double> ScriptTimeZone::OffsetMinutes(double) const { return state_->fixed_minutes; }
