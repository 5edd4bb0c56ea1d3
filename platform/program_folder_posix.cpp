/*
 * Cuts the folder out of the /proc/self/exe link and enters it; ProgramFolder gives its GBK form,
 * empty until EnterProgramFolder has run.
 */
#include <unistd.h>

#include <climits>

#include "platform/encoding.h"
#include "platform/program_folder.h"

namespace {
Text& Folder() {
  static Text folder;
  return folder;
}
}  // namespace

bool EnterProgramFolder() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return false;
  std::string path(buf, static_cast<size_t>(n));
  std::string folder = path.substr(0, path.rfind('/'));
  // For "/prog" the last slash is at 0, which leaves an empty text: the root.
  if (folder.empty()) folder = "/";
  Folder() = Utf8ToGbk(folder);
  return ::chdir(folder.c_str()) == 0;
}

const Text& ProgramFolder() { return Folder(); }
