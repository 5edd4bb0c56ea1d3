// ReadWholeFile (platform/read_file.h) on POSIX: looked at with stat before it
// is opened, then read with read until it gives no more.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/read_file.h"
#include "platform/read_until_end.h"

namespace {

Status ReadAll(const std::string& path, int fd, const struct stat& info, std::string* data,
               const FileHeadCheck* head_check) {
  return ReadUntilEnd(
      path, static_cast<size_t>(info.st_size), data,
      [fd](char* buffer, size_t room) -> long {
        for (;;) {
          ssize_t n = ::read(fd, buffer, room);
          if (n < 0 && errno == EINTR) continue;
          return static_cast<long>(n);
        }
      },
      head_check);
}

Status Read(const std::string& path, std::string* data, const FileHeadCheck* head_check) {
  data->clear();
  struct stat info {};
  // Checked before opening, since opening a device or a FIFO can itself act on it.
  if (::stat(path.c_str(), &info) != 0) return CannotOpenFile(path);
  if (!S_ISREG(info.st_mode)) return NotARegularFile(path);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return CannotOpenFile(path);
  // The path may have been replaced since it was looked at; what was opened counts.
  Status result = ::fstat(fd, &info) != 0  ? CannotReadFile(path)
                  : !S_ISREG(info.st_mode) ? NotARegularFile(path)
                                           : ReadAll(path, fd, info, data, head_check);
  ::close(fd);
  if (!result) data->clear();
  return result;
}

}  // namespace

// Processes here keep no sharing rules between them, so the sharing asked for changes nothing.
Status ReadWholeFile(const std::string& path, std::string* data, ReadSharing) { return Read(path, data, nullptr); }

Status ReadWholeFile(const std::string& path, std::string* data, ReadSharing, const FileHeadCheck& head_check) {
  return Read(path, data, &head_check);
}
