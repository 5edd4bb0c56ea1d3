// Atomic file replaces run one after another on a thread of their own, so that
// a caller saving version after version of a file goes on while each is written.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/file_writer.h"
#include "platform/status.h"

// A file's bytes as pieces, written one after another. `gather` appends them
// on the queue's thread when the write begins, and never for a save that a
// later one superseded; what it holds keeps the memory the pieces point into
// alive and unchanged until then.
struct FileContent {
  std::function<void(std::vector<std::string_view>& pieces)> gather;
  // A content that may not be written (a table too large for its file): the
  // replace then fails with this status, and the file stays as it is.
  Status refusal = Status::Ok();
};

// A file that could not be replaced, and why: ReplaceFileAtomically's status,
// whose subject is the path (UTF-8) as given to Replace; `saves` counts the
// saves of that file that failed for the same reason.
struct FailedSave {
  Status status;
  int saves = 1;
};

// What Finish tells: the failures since the last Finish of the files whose
// last replace failed, one entry per file and reason, in the order they first
// happened. A file that a later replace wrote lost nothing, so its earlier
// failures are not told. True when there is none.
struct SaveReport {
  std::vector<FailedSave> failures;
  explicit operator bool() const { return failures.empty(); }
};

class FileSaveQueue {
 public:
  // Replaces that may wait at once; a caller asking for more waits until one
  // is written, which bounds the bytes held.
  static constexpr size_t kDefaultMaxWaiting = 4;

  // Every replace puts its bytes into the new file through `writer`, which
  // outlives the queue.
  explicit FileSaveQueue(size_t max_waiting = kDefaultMaxWaiting, const FileWriter& writer = SystemFileWriter());
  // Writes what is still waiting first.
  ~FileSaveQueue();
  FileSaveQueue(const FileSaveQueue&) = delete;
  FileSaveQueue& operator=(const FileSaveQueue&) = delete;

  // Replaces the file at `path` (UTF-8) with `content` as ReplaceFileAtomically
  // does, after every replace asked for before; the thread starts on the first.
  // A replace of the same path that still waits, not yet begun, is dropped:
  // this one holds a later version of the file.
  void Replace(std::string path, FileContent content);
  void Replace(std::string path, std::string bytes);
  // Waits until every replace asked for is done, and tells which failed. The
  // replaces that the thread has not begun are written on the calling thread,
  // in the same order.
  SaveReport Finish();
  // Whether a replace is being written or waits: one asked for now would wait
  // for it, and a later one would take its place before it begins.
  bool Busy();

 private:
  friend class FileSaveQueueTestHelper;

  struct Job {
    std::string path;
    FileContent content;
  };

  void Loop();
  // Takes the first waiting replace and writes it, with `lock` held around it.
  void WriteNext(std::unique_lock<std::mutex>& lock);
  // Replaces the file with `lock` released, then records how it went.
  void Write(std::unique_lock<std::mutex>& lock, const Job& job);

  const size_t max_waiting_;
  const FileWriter& writer_;
  std::mutex mutex_;
  // Told of a replace written or begun, for those who wait for room or for the end.
  std::condition_variable changed_;
  // Wakes the thread for a new replace or its end. Apart from changed_, so
  // that the replaces Finish writes do not wake the thread in vain (under
  // Wine each wake is a call into its server).
  std::condition_variable work_;
  std::deque<Job> waiting_;
  std::atomic<bool> writing_{false};  // set and cleared with mutex_ held; Finish also looks without it
  int finishing_ = 0;                 // callers in Finish, which write what waits themselves
  bool stopping_ = false;
  SaveReport report_;
  // Called after each replace; only tests and benchmarks set it
  // (platform/file_save_queue_test_helper.h).
  std::function<void(const std::string&, bool)> observer_;
  std::thread thread_;
};
