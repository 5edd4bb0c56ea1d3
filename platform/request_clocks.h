// The clocks of one HTTP request as both fetch back-ends keep them: which
// phase it is in (connecting, sending, receiving) and when that phase last
// made progress. The worker moves the phases; any thread may ask whether the
// phase's time-out has run out.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/fetch.h"

class RequestClocks {
 public:
  enum class Phase : int { kIdle, kConnecting, kSending, kReceiving };

  // `slack_ms` is added to every time-out: the HTTP stack's own clocks run out
  // first and give their own reasons, these only catch a stack that overruns.
  explicit RequestClocks(const FetchOptions& options, int slack_ms = 0);

  // Enters `phase` and starts its clock. Entering the phase it is already in
  // starts the clock again: progress was made.
  void Enter(Phase phase);
  Phase phase() const { return static_cast<Phase>(phase_.load()); }
  // Milliseconds until the current phase runs out; -1 while idle.
  int64_t MsLeft() const;
  // Why the current phase ran out, or empty while it has time left.
  std::string Expired() const;

 private:
  int TimeoutMs(Phase phase) const;

  int connect_ms_, send_ms_, receive_ms_, slack_ms_;
  std::atomic<int> phase_{static_cast<int>(Phase::kIdle)};
  std::atomic<int64_t> phase_start_ms_{0};
};
