#include "platform/file_save_queue.h"

#include <system_error>
#include <utility>

#include "platform/atomic_file.h"
#include "platform/system_error.h"

FileSaveQueue::FileSaveQueue(size_t max_waiting) : max_waiting_(max_waiting < 1 ? 1 : max_waiting) {}

FileSaveQueue::~FileSaveQueue() {
  {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
}

void FileSaveQueue::Replace(std::string path, std::string bytes) {
  std::unique_lock lock(mutex_);
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([this] { Loop(); });
    } catch (const std::system_error&) {
      Write(lock, path, bytes);  // no thread to be had: this save is written here and now
      return;
    }
  }
  changed_.wait(lock, [this] { return waiting_.size() < max_waiting_; });
  waiting_.push_back({std::move(path), std::move(bytes)});
  changed_.notify_all();
}

FileSaveReport FileSaveQueue::Finish() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return waiting_.empty() && !writing_; });
  return std::exchange(report_, {});
}

void FileSaveQueue::SetObserver(std::function<void(const std::string& path, bool replaced)> observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

void FileSaveQueue::Write(std::unique_lock<std::mutex>& lock, const std::string& path, const std::string& bytes) {
  lock.unlock();
  const bool replaced = ReplaceFileAtomically(path, bytes);
  const std::string reason = replaced ? std::string() : LastSystemErrorText();
  lock.lock();
  if (!replaced && report_.failed++ == 0) {
    report_.path = path;
    report_.reason = reason;
  }
  if (observer_) observer_(path, replaced);
}

void FileSaveQueue::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // Stopping still writes what waits: a destroyed queue loses no save.
    changed_.wait(lock, [this] { return !waiting_.empty() || stopping_; });
    if (waiting_.empty()) return;
    Job job = std::move(waiting_.front());
    waiting_.pop_front();
    writing_ = true;
    changed_.notify_all();  // room for the next one
    Write(lock, job.path, job.bytes);
    writing_ = false;
    changed_.notify_all();
  }
}
