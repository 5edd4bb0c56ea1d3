// SystemFileWriter (platform/file_writer.h) on POSIX: the pieces go out with
// writev, as many at once as one call takes.
#include <limits.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/file_writer.h"

namespace {

class PosixFileWriter : public FileWriter {
 public:
  Status Write(SystemFile file, std::span<const std::string_view> pieces) const override {
    const int fd = static_cast<int>(file);
    std::vector<iovec> batch;
    size_t next = 0, offset = 0;  // the first byte not yet written: piece `next`, `offset` bytes in
    for (;;) {
      while (next < pieces.size() && pieces[next].size() == offset) ++next, offset = 0;
      if (next == pieces.size()) return Status::Ok();
      batch.clear();
      for (size_t i = next; i < pieces.size() && batch.size() < IOV_MAX; ++i) {
        const size_t from = i == next ? offset : 0;
        if (pieces[i].size() > from)
          batch.push_back({const_cast<char*>(pieces[i].data() + from), pieces[i].size() - from});
      }
      ssize_t written = ::writev(fd, batch.data(), static_cast<int>(batch.size()));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return LastSystemError("write");
      for (size_t left = static_cast<size_t>(written); left > 0;) {
        const size_t n = std::min(left, pieces[next].size() - offset);
        left -= n;
        offset += n;
        if (offset == pieces[next].size()) ++next, offset = 0;
      }
    }
  }
};

}  // namespace

const FileWriter& SystemFileWriter() {
  static const PosixFileWriter writer{};
  return writer;
}
