// The data folder and the folder questions (platform/data_folder.h) on Windows:
// %LOCALAPPDATA%, a file that deletes itself for the write test, and the wide
// file calls.
#include <windows.h>

#include <string>

#include "platform/data_folder.h"
#include "platform/encoding.h"
#include "platform/win32/file_time_win32.h"
#include "platform/win32/wide_text_win32.h"

Text BoardDataFolder() {
  const std::wstring base = EnvironmentWide(L"LOCALAPPDATA").value_or(L"");
  if (base.empty()) return {};
  // The folder below exists, so a name GBK cannot spell still has its short name.
  Text reaching = GbkPathFromWide(base);
  return reaching.empty() ? Text() : reaching + "\\limitup-board";
}

bool MayWriteFolder(const Text& folder) {
  // Removed by the system when the handle closes; write access to the folder
  // is what the access rules and a read-only medium decide.
  std::wstring probe = WideFromGbk(folder) + L"\\.limitup-write-test-" + std::to_wstring(GetCurrentProcessId());
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

Status MakeFolders(const Text& folder) {
  std::wstring path = WideFromGbk(folder);
  // Why the folders could not be made: the failed create after which none
  // was made or found, but for a missing parent, which is that create's
  // failure. A prefix that cannot be made (a share's server) and a folder
  // found below it fail nothing.
  DWORD cause = ERROR_SUCCESS;
  std::wstring failed;
  auto create = [&](const std::wstring& part) {
    if (CreateDirectoryW(part.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) {
      cause = ERROR_SUCCESS;
      return;
    }
    const DWORD error = GetLastError();
    if (cause != ERROR_SUCCESS && error == ERROR_PATH_NOT_FOUND) return;
    cause = error;
    failed = part;
  };
  // Each prefix that ends before a separator, after the drive or share part.
  for (size_t slash = path.find_first_of(L"\\/", 3); slash != std::wstring::npos;
       slash = path.find_first_of(L"\\/", slash + 1)) {
    create(path.substr(0, slash));
  }
  create(path);
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return Status::Ok();
  if (cause != ERROR_SUCCESS) return SystemError(cause, "make folder", Utf8FromWide(failed));
  return SystemError(ERROR_PATH_NOT_FOUND, "make folder", Utf8FromWide(path));
}

bool PathExists(const Text& path) { return GetFileAttributesW(WideFromGbk(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

std::optional<int64_t> LastWriteTime(const Text& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WideFromGbk(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::nullopt;
  }
  return UnixSecondsFromFileTime(data.ftLastWriteTime);
}
