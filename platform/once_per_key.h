// OncePerKey: tells, from any thread, whether a key is asked about for the
// first time in this process; for work that is done once per file or name.
#pragma once

#include <mutex>
#include <set>

template <typename Key>
class OncePerKey {
 public:
  // True the first time `key` is given, false every later time.
  bool First(const Key& key) {
    std::lock_guard lock(mutex_);
    return seen_.insert(key).second;
  }

 private:
  std::mutex mutex_;
  std::set<Key> seen_;
};
