// ScriptDeadline (platform/posix/script_watchdog_qjs.h): one watchdog thread that interrupts QJSEngine.
#include "platform/posix/script_watchdog_qjs.h"

#include <QJSEngine>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace com {
namespace {

using Clock = std::chrono::steady_clock;

// While scripts keep being called the thread wakes this often even with none
// running, so that arming a deadline later than that needs no wake-up.
constexpr auto kBusyWake = std::chrono::seconds(1);

class Watchdog {
 public:
  static Watchdog& Instance() {
    // Never destroyed: the thread must outlive every engine, static ones included.
    static Watchdog* watchdog = new Watchdog;
    return *watchdog;
  }

  void Arm(QJSEngine* engine, Clock::time_point deadline) {
    std::lock_guard lock(mutex_);
    deadlines_[engine] = deadline;
    armed_since_wake_ = true;
    // Scripts are called thousands of times a second; wake the thread only
    // when it would otherwise sleep past this deadline.
    if (deadline < wake_at_) wake_.notify_one();
  }

  void Disarm(QJSEngine* engine) {
    std::lock_guard lock(mutex_);
    deadlines_.erase(engine);
    // An interrupt that raced with the end of the script must not leak into the next one.
    engine->setInterrupted(false);
  }

 private:
  Watchdog() {
    std::thread([this] { Loop(); }).detach();
  }

  void Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (deadlines_.empty()) {
        // Asleep for good only once a whole wake period went by without a script.
        if (armed_since_wake_) {
          armed_since_wake_ = false;
          wake_at_ = Clock::now() + kBusyWake;
          wake_.wait_until(lock, wake_at_);
        } else {
          wake_at_ = Clock::time_point::max();
          wake_.wait(lock);
        }
        continue;
      }
      auto next = deadlines_.begin();
      for (auto it = deadlines_.begin(); it != deadlines_.end(); ++it) {
        if (it->second < next->second) next = it;
      }
      if (Clock::now() >= next->second) {
        next->first->setInterrupted(true);
        deadlines_.erase(next);
        continue;
      }
      wake_at_ = next->second;
      wake_.wait_until(lock, wake_at_);
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::map<QJSEngine*, Clock::time_point> deadlines_;
  Clock::time_point wake_at_ = Clock::time_point::max();
  bool armed_since_wake_ = false;
};

}  // namespace

ScriptDeadline::ScriptDeadline(QJSEngine* engine, int limit_ms) : engine_(engine), armed_(limit_ms >= 0) {
  if (armed_) Watchdog::Instance().Arm(engine_, Clock::now() + std::chrono::milliseconds(limit_ms));
}

ScriptDeadline::~ScriptDeadline() {
  if (armed_) Watchdog::Instance().Disarm(engine_);
}

}  // namespace com
