// The calling thread's wait for a worker while it dispatches its own events,
// so handlers run nested inside it: one back-end per window system
// (dispatching_wait_qt.cpp, dispatching_wait_win32.cpp).
#pragma once

#include <memory>
#include <string>

#include "platform/request_clocks.h"

// False when the calling thread has nothing to wait in (on Linux, no Qt
// application); the wait then must not begin.
bool CanDispatchWhileWaiting();

// Made on the waiting thread before the worker starts, and shared with the
// worker (hold it in a shared_ptr): an abandoned worker may still call
// WorkerDone after the wait ended.
class DispatchingWait {
 public:
  enum class End {
    kWorkerDone,     // WorkerDone was called
    kQuiet,          // no input or window message for the quiet time-out
    kRequestClocks,  // a phase of the request ran past its clock and the slack
    kQuitting,       // the program is quitting (Win32: the WM_QUIT is posted again)
  };
  struct Result {
    End end;
    std::string expired_clock;  // with kRequestClocks: which clock ran out
  };

  DispatchingWait();
  ~DispatchingWait();
  DispatchingWait(const DispatchingWait&) = delete;
  DispatchingWait& operator=(const DispatchingWait&) = delete;

  // False when the system could not give the wait what it waits on (Win32: an
  // event); the worker then must not start.
  bool ready() const;

  // On the worker, once its result is written: ends the wait, or, after the
  // wait ended, only records that.
  void WorkerDone();

  // On the thread that made it, once: dispatches that thread's events until
  // the worker is done, `quiet_timeout_ms` pass without input or a window
  // message (each one starts that clock again), `clocks` run `clock_slack_ms`
  // past the request's phase, or the program quits.
  Result Wait(int quiet_timeout_ms, const RequestClocks& clocks, int clock_slack_ms);

 private:
  struct State;
  std::unique_ptr<State> state_;
};
