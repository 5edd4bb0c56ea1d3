// The clocks of one HTTP request (request_clocks.h).
#include "platform/request_clocks.h"

#include <chrono>

namespace {

// The steady clock keeps a change of the system time from shortening or stretching a time-out.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

RequestClocks::RequestClocks(const FetchOptions& options)
    : connect_ms_(options.connect_timeout_ms),
      send_ms_(options.send_timeout_ms),
      receive_ms_(options.receive_timeout_ms) {}

int RequestClocks::TimeoutMs(Phase phase) const {
  switch (phase) {
    case Phase::kConnecting:
      return connect_ms_;
    case Phase::kSending:
      return send_ms_;
    case Phase::kReceiving:
      return receive_ms_;
    case Phase::kIdle:
      break;
  }
  return 0;
}

void RequestClocks::Enter(Phase phase) {
  // The start first: a reader that sees the new phase sees its start too.
  phase_start_ms_.store(NowMs());
  // Between the two stores a reader can pair the old phase with the new start, which counts as
  // progress in the old phase.
  phase_.store(static_cast<int>(phase));
}

int64_t RequestClocks::MsLeft(int slack_ms) const {
  Phase now_in = phase();
  if (now_in == Phase::kIdle) return -1;
  // With a time-out of 5000, a slack of 500 and 3000 ms elapsed, 2500 remain.
  int64_t left = phase_start_ms_.load() + TimeoutMs(now_in) + slack_ms - NowMs();
  // An overrun is held at 0, since -1 means idle.
  return left > 0 ? left : 0;
}

std::string RequestClocks::Expired(int slack_ms) const {
  Phase now_in = phase();
  if (now_in == Phase::kIdle || MsLeft(slack_ms) > 0) return {};
  // The text names the time-out without the slack: 5000, even when expiry came at 5500.
  std::string ms = std::to_string(TimeoutMs(now_in));
  switch (now_in) {
    case Phase::kConnecting:
      return "no connection within " + ms + " ms (connect time-out)";
    case Phase::kSending:
      return "the request was not sent within " + ms + " ms (send time-out)";
    // Only kReceiving gets here, as idle returned above.
    default:
      return "no byte of the reply for " + ms + " ms (receive time-out)";
  }
}
