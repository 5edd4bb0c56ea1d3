#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "platform/read_file.h"

namespace {

FileRead ReadAll(int fd, const struct stat& info, std::string* data) {
  try {
    // One byte more than the size, so that a file read whole ends in a read of 0.
    data->resize(static_cast<size_t>(info.st_size) + 1);
    size_t done = 0;
    for (;;) {
      if (done == data->size()) data->resize(data->size() * 2);
      ssize_t n = ::read(fd, data->data() + done, data->size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return FileRead::kCannotRead;
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    data->resize(done);
    return FileRead::kOk;
  } catch (const std::bad_alloc&) {
    return FileRead::kCannotRead;
  }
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

const char* FileReadProblem(FileRead result) {
  switch (result) {
    case FileRead::kOk:
      return "";
    case FileRead::kCannotOpen:
      return "cannot open the file";
    case FileRead::kNotAFile:
      return "not a regular file";
    case FileRead::kCannotRead:
      return "cannot read the file";
  }
  return "cannot read the file";
}
