#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/read_file.h"
#include "platform/read_until_end.h"

namespace {

FileRead ReadAll(int fd, const struct stat& info, std::string* data) {
  return ReadUntilEnd(static_cast<size_t>(info.st_size), data, [fd](char* buffer, size_t room) -> long {
    for (;;) {
      ssize_t n = ::read(fd, buffer, room);
      if (n < 0 && errno == EINTR) continue;
      return static_cast<long>(n);
    }
  });
}

}  // namespace

FileRead ReadWholeFile(const std::string& path, std::string* data) {
  data->clear();
  struct stat info {};
  // Checked before opening, since opening a device or a FIFO can itself act on it.
  if (::stat(path.c_str(), &info) != 0) return FileRead::kCannotOpen;
  if (!S_ISREG(info.st_mode)) return FileRead::kNotAFile;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return FileRead::kCannotOpen;
  // The path may have been replaced since it was looked at; what was opened counts.
  FileRead result = ::fstat(fd, &info) != 0  ? FileRead::kCannotRead
                    : !S_ISREG(info.st_mode) ? FileRead::kNotAFile
                                             : ReadAll(fd, info, data);
  ::close(fd);
  if (result != FileRead::kOk) data->clear();
  return result;
}
