#include "platform/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  const passwd* entry = ::getpwuid(::getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

std::string BoardCacheFolder() {
  // A relative XDG_CACHE_HOME is invalid and is ignored, as the XDG base directory rules say.
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache && cache[0] == '/') return std::string(cache) + "/limitup-board";
  std::string home = HomeFolder();
  return home.empty() ? "" : home + "/.cache/limitup-board";
}
