// DispatchingWait (dispatching_wait.h) over Win32: MsgWaitForMultipleObjects
// on an event the worker sets, dispatching the thread's window messages.
#include <windows.h>

#include <chrono>
#include <optional>

#include "platform/dispatching_wait.h"

namespace {

constexpr DWORD kSleepBetweenBatchesMs = 10;

// Takes every queued message of the thread and dispatches it through the wide
// calls, as the main loop does: the ANSI ones would turn a character typed
// meanwhile that the code page lacks into "?". A WM_QUIT is kept back and its
// exit code returned, for the caller to post again once the wait has ended.
std::optional<WPARAM> DispatchQueuedMessages() {
  std::optional<WPARAM> quit;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit = message.wParam;
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return quit;
}

}  // namespace

// A manual-reset event: it stays set for a wait that looks after the worker ended.
struct DispatchingWait::State {
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

bool CanDispatchWhileWaiting() { return true; }

DispatchingWait::DispatchingWait() : state_(std::make_unique<State>()) {}

DispatchingWait::~DispatchingWait() {
  if (state_->done) CloseHandle(state_->done);
}

bool DispatchingWait::ready() const { return state_->done != nullptr; }

void DispatchingWait::WorkerDone() { SetEvent(state_->done); }

DispatchingWait::Result DispatchingWait::Wait(int quiet_timeout_ms, const RequestClocks& clocks, int clock_slack_ms) {
  // Every message that reaches the thread, timers and paints included, starts
  // a new quiet wait; the request's own clocks end the wait whatever arrives.
  using Clock = std::chrono::steady_clock;
  auto quiet_since = Clock::now();
  bool finished = false;
  std::string stalled;
  std::optional<WPARAM> quit;
  for (;;) {
    auto quiet_ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - quiet_since).count();
    long long wait_ms = quiet_timeout_ms - quiet_ms;
    if (wait_ms <= 0) break;  // a whole wait without the worker or a message: give up
    long long request_ms = clocks.MsLeft(clock_slack_ms);
    if (request_ms == 0) {
      stalled = clocks.Expired(clock_slack_ms);
      if (!stalled.empty()) break;
    }
    if (request_ms > 0 && request_ms < wait_ms) wait_ms = request_ms;
    DWORD woke = MsgWaitForMultipleObjects(1, &state_->done, FALSE, static_cast<DWORD>(wait_ms), QS_ALLINPUT);
    if (woke == WAIT_OBJECT_0) {
      finished = true;
      break;
    }
    if (woke == WAIT_TIMEOUT) continue;
    if (woke != WAIT_OBJECT_0 + 1) break;
    quiet_since = Clock::now();
    quit = DispatchQueuedMessages();
    if (quit) break;
    Sleep(kSleepBetweenBatchesMs);
  }
  // A worker that ended just as its clocks ran out has its outcome.
  if (!finished && WaitForSingleObject(state_->done, 0) == WAIT_OBJECT_0 && !quit) finished = true;
  if (quit) {
    PostQuitMessage(static_cast<int>(*quit));
    return {End::kQuitting, {}};
  }
  if (finished) return {End::kWorkerDone, {}};
  if (!stalled.empty()) return {End::kRequestClocks, stalled};
  return {End::kQuiet, {}};
}
