// DispatchingWait, the wait under FetchUrl, with the test as its worker: each
// way the wait ends, told apart, the same cases on both builds.
#include "platform/dispatching_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/fetch.h"
#include "platform/request_clocks.h"

namespace {

using End = DispatchingWait::End;

TEST(DispatchingWait, EndsAsTheWorkerOrTheClocksSay) {
  constexpr int kSlackMs = 100;
  struct Case {
    const char* name;
    int done_after_ms;  // when the worker is done: 0 before the wait begins, -1 never
    int quiet_ms;
    int receive_ms;  // the request's receive clock, running from the start
    End end;
    std::string expired_clock;
  } cases[] = {
      {"the worker is done during the wait", 100, 5000, 5000, End::kWorkerDone, ""},
      {"the worker was done before the wait began", 0, 5000, 5000, End::kWorkerDone, ""},
      {"nothing happens", -1, 300, 60000, End::kQuiet, ""},
      {"the worker is done after the wait gave up", 600, 300, 60000, End::kQuiet, ""},
      {"the receive clock runs past its slack", -1, 60000, 200, End::kRequestClocks,
       "no byte of the reply for 200 ms (receive time-out)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FetchOptions options;
    options.receive_timeout_ms = c.receive_ms;
    RequestClocks clocks(options);
    clocks.Enter(RequestClocks::Phase::kReceiving);
    auto wait = std::make_shared<DispatchingWait>();
    if (c.done_after_ms == 0) wait->WorkerDone();
    std::thread worker;
    if (c.done_after_ms > 0) {
      worker = std::thread([wait, ms = c.done_after_ms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        wait->WorkerDone();  // after an abandoned wait too
      });
    }
    DispatchingWait::Result result = wait->Wait(c.quiet_ms, clocks, kSlackMs);
    EXPECT_EQ(result.end, c.end);
    EXPECT_EQ(result.expired_clock, c.expired_clock);
    if (worker.joinable()) worker.join();
  }
}

}  // namespace
