// Atomic file replaces run one after another on a thread of their own, so that
// a caller saving version after version of a file goes on while each is written.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// What the replaces between two Finish calls came to.
struct FileSaveReport {
  int failed = 0;      // replaces that failed
  std::string path;    // the first failed one's (UTF-8)
  std::string reason;  // why it failed, in the system's words (UTF-8)
  // Every replace succeeded.
  explicit operator bool() const { return failed == 0; }
};

class FileSaveQueue {
 public:
  // Replaces that may wait at once; a caller asking for more waits until one
  // is written, which bounds the bytes held.
  static constexpr size_t kDefaultMaxWaiting = 4;

  explicit FileSaveQueue(size_t max_waiting = kDefaultMaxWaiting);
  // Writes what is still waiting first.
  ~FileSaveQueue();
  FileSaveQueue(const FileSaveQueue&) = delete;
  FileSaveQueue& operator=(const FileSaveQueue&) = delete;

  // Replaces the file at `path` (UTF-8) with `bytes` as ReplaceFileAtomically
  // does, after every replace asked for before; the thread starts on the first.
  void Replace(std::string path, std::string bytes);
  // Waits until every replace asked for is done; how those since the last
  // Finish went (true when all of them succeeded).
  FileSaveReport Finish();
  // Called on the queue's thread right after each replace, with its path and
  // whether it succeeded; the file cannot change while it runs. It must not
  // call the queue.
  void SetObserver(std::function<void(const std::string& path, bool replaced)> observer);

 private:
  struct Job {
    std::string path;
    std::string bytes;
  };

  void Loop();
  // Replaces the file with `lock` released, then records how it went.
  void Write(std::unique_lock<std::mutex>& lock, const std::string& path, const std::string& bytes);

  const size_t max_waiting_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> waiting_;
  bool writing_ = false;
  FileSaveReport report_;
  bool stopping_ = false;
  std::function<void(const std::string&, bool)> observer_;
  std::thread thread_;
};
