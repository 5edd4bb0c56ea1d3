// The clocks of one HTTP request: which phase it is in (connecting, sending,
// receiving) and when that phase last made progress. The HTTP back-end moves
// the phases on the worker; the wait may ask from its thread whether the
// phase's time-out has run out.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/fetch.h"

class RequestClocks {
 public:
  enum class Phase : int { kIdle, kConnecting, kSending, kReceiving };

  explicit RequestClocks(const FetchOptions& options);

  // Enters `phase` and starts its clock. Entering the phase it is already in
  // starts the clock again: progress was made.
  void Enter(Phase phase);
  Phase phase() const { return static_cast<Phase>(phase_.load()); }
  // Milliseconds until the current phase runs out, `slack_ms` later than its
  // time-out; -1 while idle. A slack lets the HTTP stack's own clocks run out
  // first and give their own reasons, so that these catch only a stack that
  // overruns them.
  int64_t MsLeft(int slack_ms = 0) const;
  // Why the current phase ran out (`slack_ms` after its time-out), or empty
  // while it has time left.
  std::string Expired(int slack_ms = 0) const;

 private:
  int TimeoutMs(Phase phase) const;

  int connect_ms_, send_ms_, receive_ms_;
  std::atomic<int> phase_{static_cast<int>(Phase::kIdle)};
  std::atomic<int64_t> phase_start_ms_{0};
};
