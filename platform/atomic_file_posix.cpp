#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <vector>

#include "platform/atomic_file.h"

namespace {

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
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, const WriteFault* fault) {
  std::string temp = path + ".tmp-XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());  // created exclusively, owner-only until chmod below
  if (fd < 0) return false;
  struct stat existing {};
  mode_t mode = ::stat(path.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0644;
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes, fault);
  // No fsync: rename already guarantees old-or-new against a crashed process,
  // and the file is rewritten after every downloaded row, where an fsync per
  // save would cost more than the whole download.
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(name.data(), path.c_str()) == 0;
  if (!ok) ::unlink(name.data());
  return ok;
}

bool ReadEntireFile(const std::string& path, std::string* data) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  std::streamoff size = in.tellg();
  if (size < 0) return false;
  data->resize(static_cast<size_t>(size));
  in.seekg(0);
  in.read(data->data(), size);
  data->resize(static_cast<size_t>(in.gcount()));  // a file that shrank meanwhile gives what remains
  return !in.bad();
}
