// The program folder (platform/program_folder.h) on Windows: the folder of
// GetModuleFileNameW's path. A folder whose name GBK cannot spell is given by
// its short (8.3) name, which names the same folder in plain ASCII, or, on a
// volume without short names, as the current directory.
#include <windows.h>

#include <string>

#include "platform/encoding.h"
#include "platform/program_folder.h"
#include "platform/win32/program_folder_name_win32.h"

namespace {

Text& Folder() {
  static Text folder;
  return folder;
}

std::wstring ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    if (path.size() >= 32768) return {};  // longer than any Windows path
    path.resize(path.size() * 2);
  }
}

}  // namespace

Text ProgramFolderName(const std::wstring& folder, const ShortNameLookup& short_name) {
  Text reaching = GbkPathFromWide(folder, short_name);
  return reaching.empty() ? Text(".") : reaching;
}

Status EnterProgramFolder() {
  constexpr char kOperation[] = "enter program folder";
  std::wstring path = ExecutablePath();
  if (path.empty()) return LastSystemError(kOperation);
  size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) {
    return Status::Failure(Status::Code::kOther, "the executable's path names no folder", kOperation,
                           Utf8FromWide(path));
  }
  std::wstring folder = path.substr(0, slash);
  Folder() = ProgramFolderName(folder, SystemShortName);
  // "C:" alone names the drive's current folder, not its root.
  std::wstring enter = !folder.empty() && folder.back() == L':' ? folder + L"\\" : folder;
  if (!SetCurrentDirectoryW(enter.c_str())) return LastSystemError(kOperation, Utf8FromWide(folder));
  return Status::Ok();
}

const Text& ProgramFolder() { return Folder(); }
