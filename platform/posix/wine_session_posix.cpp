// WinePrefixFolder and WineSessionRuns (platform/posix/wine_session_posix.h): the wineserver's socket and lock.
#include "platform/posix/wine_session_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/posix/user_folders_posix.h"

namespace {

// The folder name that Debian's Wine keeps in the prefix: one line, no slash.
std::string DebianServerParent(const std::string& prefix) {
  std::ifstream file(prefix + "/wineserver");
  std::string name;
  if (!std::getline(file, name) || name.empty() || name.size() > 255) return {};
  if (name.find('/') != std::string::npos || name == "." || name == "..") return {};
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name;
}

// A server listens there while its socket exists and it holds its lock; a
// server that was killed leaves its socket behind but not the lock.
bool ServerListens(const std::string& folder) {
  struct stat socket_status {};
  if (::stat((folder + "/socket").c_str(), &socket_status) != 0 || !S_ISSOCK(socket_status.st_mode)) return false;
  int fd = ::open((folder + "/lock").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

}  // namespace

std::string WinePrefixFolder() {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix && *prefix) return prefix[0] == '/' ? prefix : "";
  std::string home = HomeFolder();
  return home.empty() ? "" : home + "/.wine";
}

bool WineSessionRuns(const std::string& prefix) {
  struct stat status {};
  if (prefix.empty() || ::stat(prefix.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  char server[64];
  std::snprintf(server, sizeof server, "server-%llx-%llx", static_cast<unsigned long long>(status.st_dev),
                static_cast<unsigned long long>(status.st_ino));
  std::vector<std::string> folders{"/tmp/.wine-" + std::to_string(::getuid()) + "/" + server};
  if (std::string parent = DebianServerParent(prefix); !parent.empty()) folders.push_back(parent + "/" + server);
  for (const std::string& folder : folders) {
    if (ServerListens(folder)) return true;
  }
  return false;
}
