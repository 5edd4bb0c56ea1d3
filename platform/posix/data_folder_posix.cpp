// The data folder and the folder questions (platform/data_folder.h) on Linux:
// the XDG base directory rules, mkstemp for the write test, mkdir and lstat.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/data_folder.h"
#include "platform/encoding.h"
#include "platform/posix/user_folders_posix.h"

Text BoardDataFolder() {
  const std::string folder = BoardDataFolderUtf8();
  Text gbk = Utf8ToGbk(folder);
  return GbkToUtf8(gbk) == folder ? gbk : Text();
}

bool MayWriteFolder(const Text& folder) {
  std::string probe = GbkToUtf8(folder) + "/.limitup-write-test-XXXXXX";
  int fd = ::mkstemp(probe.data());
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

Status MakeFolders(const Text& folder) {
  std::string path = GbkToUtf8(folder);
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return LastSystemError("make folder", part);
    if (slash == std::string::npos) break;
  }
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return LastSystemError("make folder", path);
  return S_ISDIR(st.st_mode) ? Status::Ok() : SystemError(ENOTDIR, "make folder", path);
}

bool PathExists(const Text& path) {
  struct stat st;
  return ::lstat(GbkToUtf8(path).c_str(), &st) == 0;
}

std::optional<int64_t> LastWriteTime(const Text& path) {
  struct stat st;
  if (::stat(GbkToUtf8(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<int64_t>(st.st_mtime);
}
