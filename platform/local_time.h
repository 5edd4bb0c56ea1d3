// The user's local time of an instant, as the system's time zone gives it,
// for what the board tells the trader (when rows were downloaded or saved).
#pragma once

#include <cstdint>

struct LocalDateTime {
  int year = 0, month = 0, day = 0;  // month and day from 1
  int hour = 0, minute = 0, second = 0;
  bool SameDay(const LocalDateTime& other) const {
    return year == other.year && month == other.month && day == other.day;
  }
};

// Seconds since 1970-01-01 00:00 UTC, now.
int64_t NowUnixSeconds();
// `unix_seconds` in the user's time zone (on Linux TZ, else /etc/localtime;
// on Windows the system's time zone, Wine's from the host's).
LocalDateTime ToLocalTime(int64_t unix_seconds);
