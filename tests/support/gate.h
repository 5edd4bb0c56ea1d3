// A gate a test opens once for a server's handler that waits at it: a reply
// held until the test has seen what it waits for, instead of for a fixed time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class Gate {
 public:
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }
  // True once the gate is open; false when `limit` passed first, which only a
  // test that forgot to open it meets.
  bool Wait(std::chrono::milliseconds limit = std::chrono::minutes(2)) {
    std::unique_lock lock(mutex_);
    return opened_.wait_for(lock, limit, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};
