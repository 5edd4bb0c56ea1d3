// The program folder (platform/program_folder.h) on Linux: the folder of /proc/self/exe.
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

Status EnterProgramFolder() {
  constexpr char kOperation[] = "enter program folder";
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n < 0) return LastSystemError(kOperation, "/proc/self/exe");
  if (n == 0) {
    return Status::Failure(Status::Code::kOther, "the executable's path is empty", kOperation, "/proc/self/exe");
  }
  std::string path(buf, static_cast<size_t>(n));
  std::string folder = path.substr(0, path.rfind('/'));
  if (folder.empty()) folder = "/";
  Folder() = Utf8ToGbk(folder);
  if (::chdir(folder.c_str()) != 0) return LastSystemError(kOperation, folder);
  // A name GBK cannot hold comes back from GBK with "?" in it and names no folder.
  if (GbkToUtf8(Folder()) != folder) Folder() = ".";
  return Status::Ok();
}

const Text& ProgramFolder() { return Folder(); }
