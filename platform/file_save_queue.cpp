// FileSaveQueue (platform/file_save_queue.h): one thread that replaces the files
// in the order asked for.
#include "platform/file_save_queue.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <system_error>
#include <utility>

#include "platform/atomic_file.h"

namespace {

// How long Finish looks for the end of the replace being written before it
// waits to be woken: longer than a small table's save takes.
constexpr auto kLookBeforeSleeping = std::chrono::milliseconds(2);

}  // namespace

FileSaveQueue::FileSaveQueue(size_t max_waiting, const FileWriter& writer)
    : max_waiting_(max_waiting < 1 ? 1 : max_waiting), writer_(writer) {}

FileSaveQueue::~FileSaveQueue() {
  {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    work_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
}

void FileSaveQueue::Replace(std::string path, std::string bytes) {
  // The piece is only a view, so the shared string travels inside `gather` and lives as long as
  // the job.
  auto owned = std::make_shared<const std::string>(std::move(bytes));
  Replace(std::move(path), FileContent{[owned](std::vector<std::string_view>& pieces) { pieces.push_back(*owned); }});
}

void FileSaveQueue::Replace(std::string path, FileContent content) {
  Job job{std::move(path), std::move(content)};
  std::unique_lock lock(mutex_);
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([this] { Loop(); });
    } catch (const std::system_error&) {
      Write(lock, job);  // no thread to be had: this save is written here and now
      return;
    }
  }
  auto same_file = [&](const Job& waiting) { return waiting.path == job.path; };
  waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(), same_file), waiting_.end());
  changed_.wait(lock, [this] { return waiting_.size() < max_waiting_; });
  waiting_.push_back(std::move(job));
  work_.notify_one();
}

SaveReport FileSaveQueue::Finish() {
  std::unique_lock lock(mutex_);
  // The caller, who waits anyway, writes what still waits itself: the thread
  // finishes the replace it is writing and takes no other, so that no save
  // waits for the thread to wake and the caller need not wait to be woken
  // once the thread is done.
  ++finishing_;
  for (;;) {
    // A thread woken from a wait may take as long to run again as a small
    // save takes to write (a tenth of a millisecond and more under Wine):
    // the caller looks again and again for a little while before it sleeps.
    if (writing_) {
      lock.unlock();
      // The lock too is taken once the thread lets go of it: waiting for it
      // would be another wake.
      const auto until = std::chrono::steady_clock::now() + kLookBeforeSleeping;
      while ((writing_ || !lock.try_lock()) && std::chrono::steady_clock::now() < until) std::this_thread::yield();
      if (!lock.owns_lock()) lock.lock();
    }
    changed_.wait(lock, [this] { return !writing_; });
    if (waiting_.empty()) break;
    WriteNext(lock);
  }
  --finishing_;
  return std::exchange(report_, {});
}

bool FileSaveQueue::Busy() {
  std::lock_guard lock(mutex_);
  return writing_ || !waiting_.empty();
}

void FileSaveQueue::Write(std::unique_lock<std::mutex>& lock, const Job& job) {
  lock.unlock();
  Status replaced = job.content.refusal;
  if (replaced) {
    std::vector<std::string_view> pieces;
    job.content.gather(pieces);
    replaced = ReplaceFileAtomically(job.path, pieces, writer_);
  }
  lock.lock();
  if (replaced) {
    // The file now holds a later version than the failed ones: nothing was lost.
    std::erase_if(report_.failures, [&](const FailedSave& f) { return f.status.subject() == job.path; });
  } else {
    auto same = [&](const FailedSave& f) {
      return f.status.subject() == replaced.subject() && f.status.reason() == replaced.reason();
    };
    auto known = std::find_if(report_.failures.begin(), report_.failures.end(), same);
    if (known != report_.failures.end()) {
      ++known->saves;
    } else {
      report_.failures.push_back({replaced});
    }
  }
  if (observer_) observer_(job.path, replaced.ok());
}

void FileSaveQueue::WriteNext(std::unique_lock<std::mutex>& lock) {
  Job job = std::move(waiting_.front());
  waiting_.pop_front();
  writing_ = true;
  changed_.notify_all();  // room for the next one
  Write(lock, job);
  writing_ = false;
  changed_.notify_all();
}

void FileSaveQueue::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // Stopping still writes what waits: a destroyed queue loses no save.
    work_.wait(lock, [this] { return (!waiting_.empty() && !writing_ && finishing_ == 0) || stopping_; });
    if (waiting_.empty()) return;
    WriteNext(lock);
  }
}
