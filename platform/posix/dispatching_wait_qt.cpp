// DispatchingWait (dispatching_wait.h) over Qt: a nested QEventLoop that the
// worker quits through a queued call, which costs no CPU while it waits.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <mutex>

#include "platform/dispatching_wait.h"

namespace {

// The wait's give-up clock. It counts the quiet time only: every input event
// and window message (the events that come from the window system, which Qt
// marks spontaneous) starts it again; the toolkit's own timers, posted events
// and repaints, such as a cell editor's blinking caret, do not.
class QuietClock : public QObject {
 public:
  QuietClock(int timeout_ms, std::function<void()> on_quiet) : timeout_ms_(timeout_ms), on_quiet_(std::move(on_quiet)) {
    quiet_.start();
    QCoreApplication::instance()->installEventFilter(this);
    alarm_.setSingleShot(true);
    QObject::connect(&alarm_, &QTimer::timeout, this, [this] {
      qint64 left = timeout_ms_ - quiet_.elapsed();
      if (left <= 0) {
        on_quiet_();
      } else {
        alarm_.start(static_cast<int>(left));
      }
    });
    alarm_.start(timeout_ms_);
  }
  ~QuietClock() override {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Qt marks every paint spontaneous, also those its own timers ask for.
    if (event->spontaneous() && event->type() != QEvent::Paint) quiet_.restart();
    return false;
  }

 private:
  int timeout_ms_;
  std::function<void()> on_quiet_;
  QElapsedTimer quiet_;
  QTimer alarm_;
};

// Watches the request's clocks: wakes when the current phase would run out and
// looks again, since the worker may have moved the phase meanwhile.
class OverrunClock {
 public:
  OverrunClock(const RequestClocks& clocks, int slack_ms, std::function<void(std::string)> on_overrun)
      : clocks_(clocks), slack_ms_(slack_ms), on_overrun_(std::move(on_overrun)) {
    alarm_.setSingleShot(true);
    QObject::connect(&alarm_, &QTimer::timeout, [this] { Look(); });
    Look();
  }

 private:
  void Look() {
    if (std::string expired = clocks_.Expired(slack_ms_); !expired.empty()) return on_overrun_(std::move(expired));
    int64_t left = clocks_.MsLeft(slack_ms_);
    if (left >= 0) alarm_.start(static_cast<int>(left > 0 ? left : 1));
  }

  const RequestClocks& clocks_;
  int slack_ms_;
  std::function<void(std::string)> on_overrun_;
  QTimer alarm_;
};

}  // namespace

// `loop` is set, under the mutex, only while the waiting thread runs it.
struct DispatchingWait::State {
  std::mutex mutex;
  bool done = false;
  QEventLoop* loop = nullptr;
};

bool CanDispatchWhileWaiting() { return QCoreApplication::instance() != nullptr; }

DispatchingWait::DispatchingWait() : state_(std::make_unique<State>()) {}
DispatchingWait::~DispatchingWait() = default;

bool DispatchingWait::ready() const { return true; }

void DispatchingWait::WorkerDone() {
  std::lock_guard lock(state_->mutex);
  state_->done = true;
  if (state_->loop) QMetaObject::invokeMethod(state_->loop, "quit", Qt::QueuedConnection);
}

DispatchingWait::Result DispatchingWait::Wait(int quiet_timeout_ms, const RequestClocks& clocks, int clock_slack_ms) {
  QEventLoop loop;
  {
    std::lock_guard lock(state_->mutex);
    state_->loop = &loop;
    // A worker done already still lets the events queued meanwhile through once.
    if (state_->done) QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
  }
  bool gave_up = false;
  QuietClock quiet(quiet_timeout_ms, [&] {
    gave_up = true;
    loop.quit();
  });
  std::string overrun;
  OverrunClock overrun_clock(clocks, clock_slack_ms, [&](std::string expired) {
    overrun = std::move(expired);
    loop.quit();
  });
  // Returns when the worker is done, a clock ran out, or at once when the
  // application is already quitting; only `done` tells them apart.
  if (overrun.empty()) loop.exec();
  std::lock_guard lock(state_->mutex);
  state_->loop = nullptr;
  if (state_->done) return {End::kWorkerDone, {}};
  if (gave_up) return {End::kQuiet, {}};
  if (!overrun.empty()) return {End::kRequestClocks, overrun};
  return {End::kQuitting, {}};
}
