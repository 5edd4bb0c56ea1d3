// The user's time zone as the script component's dates take it, read once, so
// that a date's local time can be worked out without the engine.
#pragma once

#include <memory>
#include <optional>

class ScriptTimeZone {
 public:
  // Reads the user's time zone now; the offsets below keep to it.
  ScriptTimeZone();
  ~ScriptTimeZone();
  ScriptTimeZone(ScriptTimeZone&&) noexcept;
  ScriptTimeZone& operator=(ScriptTimeZone&&) noexcept;
  // What getTimezoneOffset gives for a date at `ms` since 1970 UTC (finite):
  // the minutes to add to its local time to get UTC, always a finite number.
  // Nothing where only the engine knows it.
  std::optional<double> OffsetMinutes(double ms) const;

 private:
  // What the platform's back-end keeps of the zone.
  struct State;
  std::unique_ptr<State> state_;
};
