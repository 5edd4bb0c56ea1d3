// ReplaceFileAtomically (platform/atomic_file.h) on POSIX: a new file beside
// the target, written through the FileWriter and renamed over it.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>
#include <thread>

#include "platform/atomic_file.h"
#include "platform/once_per_key.h"

namespace {

// Largest number of links followed, as the kernel's own limit for a path.
constexpr int kMaxLinkHops = 40;

// The file that `path` names once every symbolic link at its end is followed;
// it need not exist. False for a loop of links or a link that cannot be read.
bool FollowLinks(std::string path, std::string* target) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      *target = std::move(path);
      return true;
    }
    char link[PATH_MAX];
    ssize_t n = ::readlink(path.c_str(), link, sizeof link);
    if (n <= 0 || static_cast<size_t>(n) == sizeof link) return false;
    std::string next(link, static_cast<size_t>(n));
    // A relative link is read from the folder that holds the link.
    path = next[0] == '/' ? next : path.substr(0, path.rfind('/') + 1) + next;
  }
  errno = ELOOP;
  return false;
}

constexpr char kTemporaryMark[] = ".tmp-";
constexpr size_t kTemporaryTagLength = 6;

// A new file beside `target` named `target.tmp-XXXXXX`, created exclusively
// with the mode the file-creation mask gives, and locked for as long as it is
// open, which tells a live replace's file from one a killed replace left.
int CreateTemporary(const std::string& target, std::string* name) {
  static constexpr char kTagCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::minstd_rand random(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
  std::uniform_int_distribution<size_t> pick(0, sizeof kTagCharacters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = target + kTemporaryMark;
    for (size_t i = 0; i < kTemporaryTagLength; ++i) name->push_back(kTagCharacters[pick(random)]);
    int fd = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return -1;
    struct stat info {};
    // A cleaner may have taken the unlocked file for a left-over and removed it.
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &info) == 0 && info.st_nlink > 0) return fd;
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

// Removes the temporary files beside `target` that no live replace holds:
// those of a replace whose process was killed. Only the running user's own.
void RemoveLeftTemporaries(const std::string& target) {
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const std::string prefix = target.substr(slash == std::string::npos ? 0 : slash + 1) + kTemporaryMark;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() != prefix.size() + kTemporaryTagLength || !name.starts_with(prefix)) continue;
    const std::string path = (slash == std::string::npos ? std::string() : folder) + std::string(name);
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 && named.st_ino == held.st_ino &&
        named.st_dev == held.st_dev) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
  ::closedir(dir);
}

// Once per target and process: a killed replace leaves its file behind only
// before this process's first replace of the target.
void RemoveLeftTemporariesOnce(const std::string& target) {
  static OncePerKey<std::string> cleaned;
  if (cleaned.First(target)) RemoveLeftTemporaries(target);
}

// Closes files on a thread of its own. The last close of a replaced file frees
// its blocks, and before that waits until the pages that an earlier save sent
// to the disk are written; the save that replaced it need not wait for that.
class BackgroundCloser {
 public:
  static BackgroundCloser& Instance() {
    // Never destroyed: the thread may still be closing when the program ends.
    static BackgroundCloser* closer = new BackgroundCloser;
    return *closer;
  }

  // Takes `fd`, a file of `size` bytes, over. It is closed at once when many
  // files or many bytes wait already, so that replaced files cannot pile up
  // on the disk, and in a child process forked from this one, which has the
  // queue but not the thread.
  void Close(int fd, off_t size) {
    if (::getpid() == owner_) {
      std::lock_guard lock(mutex_);
      if (pending_.size() < kMaxPending && pending_bytes_ + size <= kMaxPendingBytes) {
        pending_.push_back({fd, size});
        pending_bytes_ += size;
        wake_.notify_one();
        return;
      }
    }
    ::close(fd);
  }

 private:
  // A download saves faster than the disk frees replaced files, so a few
  // dozen may wait at its end.
  static constexpr size_t kMaxPending = 128;
  static constexpr off_t kMaxPendingBytes = off_t{64} << 20;

  struct Pending {
    int fd;
    off_t size;
  };

  BackgroundCloser() : owner_(::getpid()) {
    std::thread([this] { Loop(); }).detach();
  }

  void Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return !pending_.empty(); });
      Pending file = pending_.front();
      pending_.pop_front();
      lock.unlock();
      ::close(file.fd);
      lock.lock();
      pending_bytes_ -= file.size;
    }
  }

  const pid_t owner_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Pending> pending_;
  off_t pending_bytes_ = 0;
};

}  // namespace

Status ReplaceFileAtomically(const std::string& path, std::span<const std::string_view> pieces,
                             const FileWriter& writer) {
  using Code = Status::Code;
  std::string target;
  if (!FollowLinks(path, &target)) {
    return errno == ELOOP ? SystemError(ELOOP, "replace", path)
                          : Status::Failure(Code::kOther, "a symbolic link cannot be read", "replace", path);
  }
  struct stat existing {};
  const bool exists = ::lstat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) {
    return Status::Failure(Code::kNotAFile, "the path names a folder", "replace", path);
  }
  if (exists && !S_ISREG(existing.st_mode)) {
    return Status::Failure(Code::kNotAFile, "the path names no regular file", "replace", path);
  }
  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return LastSystemError("replace", path);
  RemoveLeftTemporariesOnce(target);
  std::string temp;
  int fd = CreateTemporary(target, &temp);
  if (fd < 0) return LastSystemError("replace", path);
  // A new file keeps the mode its creation gave; a replaced one keeps its own.
  const Status written = exists && ::fchmod(fd, existing.st_mode & 07777) != 0
                             ? LastSystemError("replace", path)
                             : writer.Write(fd, pieces).About("replace", path);
  if (!written) {
    ::unlink(temp.c_str());
    ::close(fd);
    return written;
  }
  // No fsync: rename already guarantees old-or-new against a crashed process,
  // and the file is rewritten after every downloaded row, where an fsync per
  // save would cost more than the whole download.
  // The file being replaced is held open across the rename, so that its last
  // close, which waits for its own write-out, happens on the closer's thread.
  const int replaced = exists ? ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
  const bool renamed = ::rename(temp.c_str(), target.c_str()) == 0;
  const int rename_error = errno;
  if (replaced >= 0) BackgroundCloser::Instance().Close(replaced, existing.st_size);
  if (!renamed) ::unlink(temp.c_str());
  // Closed only now: its lock keeps a cleaner away until it has its name.
  const bool closed = ::close(fd) == 0;
  const int close_error = errno;
  if (!renamed) return SystemError(rename_error, "replace", path);
  if (!closed) {
    return SystemError(close_error, "replace", path).Because("the file's last bytes could not be written");
  }
  return Status::Ok();
}
