#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/atomic_file.h"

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
    if (n <= 0 || static_cast<size_t>(n) == sizeof link) {
      if (n >= 0) errno = ENAMETOOLONG;
      return false;
    }
    std::string next(link, static_cast<size_t>(n));
    // A relative link is read from the folder that holds the link.
    path = next[0] == '/' ? next : path.substr(0, path.rfind('/') + 1) + next;
  }
  errno = ELOOP;
  return false;
}

bool WriteAll(int fd, std::string_view bytes, const WriteFault* fault) {
  size_t limit = fault ? fault->fail_after_bytes : bytes.size();
  size_t done = 0;
  while (done < bytes.size()) {
    if (done >= limit) {
      errno = ENOSPC;
      return false;
    }
    size_t chunk = std::min(bytes.size() - done, limit - done);
    ssize_t n = ::write(fd, bytes.data() + done, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;  // nothing written and no error: the disk took no more
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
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

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, const WriteFault* fault) {
  std::string target;
  if (!FollowLinks(path, &target)) return false;
  struct stat existing {};
  const bool exists = ::lstat(target.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    errno = S_ISDIR(existing.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return false;
  std::string temp = target + ".tmp-XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());  // created exclusively, owner-only until chmod below
  if (fd < 0) return false;
  mode_t mode = exists ? existing.st_mode & 07777 : 0644;
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes, fault);
  // No fsync: rename already guarantees old-or-new against a crashed process,
  // and the file is rewritten after every downloaded row, where an fsync per
  // save would cost more than the whole download.
  ok = (::close(fd) == 0) && ok;
  // The file being replaced is held open across the rename, so that its last
  // close, which waits for its own write-out, happens on the closer's thread.
  const int replaced = ok && exists ? ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
  if (ok) ok = ::rename(name.data(), target.c_str()) == 0;
  if (replaced >= 0) BackgroundCloser::Instance().Close(replaced, existing.st_size);
  if (!ok) {
    const int why = errno;  // the failure's, not the clean-up's
    ::unlink(name.data());
    errno = why;
  }
  return ok;
}
