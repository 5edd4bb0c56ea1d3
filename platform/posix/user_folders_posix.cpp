// The user's folders (platform/posix/user_folders_posix.h) from HOME, the password database and XDG.
#include "platform/posix/user_folders_posix.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  const passwd* entry = ::getpwuid(::getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

namespace {

// The board's folder under the XDG base folder that `variable` names, else
// under `in_home` in the home folder.
std::string BoardXdgFolder(const char* variable, const char* in_home) {
  // A relative base folder is invalid and is ignored, as the XDG base directory rules say.
  const char* base = std::getenv(variable);
  if (base && base[0] == '/') return std::string(base) + "/limitup-board";
  std::string home = HomeFolder();
  return home.empty() ? "" : home + "/" + in_home + "/limitup-board";
}

}  // namespace

std::string BoardCacheFolder() { return BoardXdgFolder("XDG_CACHE_HOME", ".cache"); }

std::string BoardDataFolderUtf8() { return BoardXdgFolder("XDG_DATA_HOME", ".local/share"); }
