// ScriptTimeZone (platform/script_time_zone.h) over the system's time zone
// information, which the system's script component reads for every date.
// Only a zone without daylight saving is known here: the component's own
// rule for the others stays the engine's.
#include <windows.h>

#include "platform/script_time_zone.h"

ScriptTimeZone::ScriptTimeZone() {
  TIME_ZONE_INFORMATION zone{};
  if (GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) return;
  // A zone without a change of offset in its year has no date of change.
  if (zone.StandardDate.wMonth == 0 || zone.DaylightDate.wMonth == 0) fixed_minutes_ = zone.Bias;
}

std::optional<double> ScriptTimeZone::OffsetMinutes(double) const { return fixed_minutes_; }
