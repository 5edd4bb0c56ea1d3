// DispatchingWait, the wait under FetchUrl, with the test as its worker: each
// way the wait ends, told apart, the same cases on both builds.
#include "platform/dispatching_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/fetch.h"
#include "platform/request_clocks.h"
#include "tests/support/gate.h"

namespace {

using End = DispatchingWait::End;

TEST(DispatchingWait, EndsAsTheWorkerOrTheClocksSay) {
  constexpr int kSlackMs = 100;
  // When the worker is done: before the wait begins, 100 ms into it, only
  // once the wait has ended, or never.
  enum class Done { kBefore, kDuring, kAfter, kNever };
  struct Case {
    const char* name;
    Done done;
    int quiet_ms;
    int receive_ms;  // the request's receive clock, running from the start
    End end;
    std::string expired_clock;
  } cases[] = {
      {"the worker is done during the wait", Done::kDuring, 120000, 120000, End::kWorkerDone, ""},
      {"the worker was done before the wait began", Done::kBefore, 120000, 120000, End::kWorkerDone, ""},
      {"nothing happens", Done::kNever, 300, 120000, End::kQuiet, ""},
      {"the worker is done after the wait gave up", Done::kAfter, 300, 120000, End::kQuiet, ""},
      {"the receive clock runs past its slack", Done::kNever, 120000, 200, End::kRequestClocks,
       "no byte of the reply for 200 ms (receive time-out)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FetchOptions options;
    options.receive_timeout_ms = c.receive_ms;
    RequestClocks clocks(options);
    clocks.Enter(RequestClocks::Phase::kReceiving);
    auto wait = std::make_shared<DispatchingWait>();
    if (c.done == Done::kBefore) wait->WorkerDone();
    auto wait_ended = std::make_shared<Gate>();
    std::thread worker;
    if (c.done == Done::kDuring || c.done == Done::kAfter) {
      worker = std::thread([wait, wait_ended, after = c.done == Done::kAfter] {
        if (after) {
          wait_ended->Wait();
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        wait->WorkerDone();  // after an abandoned wait too
      });
    }
    DispatchingWait::Result result = wait->Wait(c.quiet_ms, clocks, kSlackMs);
    wait_ended->Open();
    EXPECT_EQ(result.end, c.end);
    EXPECT_EQ(result.expired_clock, c.expired_clock);
    if (worker.joinable()) worker.join();
  }
}

}  // namespace
