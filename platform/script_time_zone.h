// The user's time zone as the script component's dates take it, read once, so
// that a date's local time can be worked out without the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

class ScriptTimeZone {
 public:
  // Reads the user's time zone now; the offsets below keep to it.
  ScriptTimeZone();
  // What getTimezoneOffset gives for a date at `ms` since 1970 UTC (finite):
  // the minutes to add to its local time to get UTC. Nothing where only the
  // engine knows it.
  std::optional<double> OffsetMinutes(double ms) const;

 private:
  // The offset of a zone that keeps one all year, where that is all the
  // component asks of the system.
  std::optional<double> fixed_minutes_;
  // Where the offset is read from the C library: the offset of each hour
  // since 1970 read so far that has the same offset at its first and last
  // second. A zone's offset changes at most once within an hour, and a pool's
  // times fall within a few hours of one day.
  mutable std::unordered_map<int64_t, double> hour_minutes_;
};
