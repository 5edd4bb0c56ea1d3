// Windows' file times (100-nanosecond intervals since 1601-01-01 UTC) to and
// from seconds since 1970-01-01 UTC, for the back-ends that meet both.
#pragma once

#include <windows.h>

#include <cstdint>

// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochInFileTimeSeconds = 11644473600LL;

inline int64_t UnixSecondsFromFileTime(const FILETIME& time) {
  const uint64_t ticks = static_cast<uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
  return static_cast<int64_t>(ticks / 10000000) - kUnixEpochInFileTimeSeconds;
}

inline FILETIME FileTimeFromUnixSeconds(int64_t unix_seconds) {
  const uint64_t ticks = static_cast<uint64_t>((unix_seconds + kUnixEpochInFileTimeSeconds) * 10000000LL);
  return {static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}
