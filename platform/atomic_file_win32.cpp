// Replacing a file atomically on Windows, by its UTF-16 path: the bytes go to a
// new file beside the target, which MoveFileExW(MOVEFILE_REPLACE_EXISTING |
// MOVEFILE_WRITE_THROUGH) then puts in its place.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/atomic_file.h"
#include "platform/handle_win32.h"
#include "platform/wide_text_win32.h"

namespace {

// Attributes that the replaced file keeps.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

struct Target {
  std::wstring path;  // the file itself, once links are followed
  bool exists = false;
  DWORD attributes = 0;
};

// Looks at the file that `path` names, following links. False when it exists
// but is no regular file we may write: a folder, a device, a read-only file.
bool FindTarget(const std::wstring& path, Target* target) {
  target->path = path;
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return GetLastError() == ERROR_FILE_NOT_FOUND;
  // Opened for no access at all, only to learn what it is.
  Win32Handle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return false;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return false;
  }
  if (!GetFileInformationByHandle(file.get(), &info)) return false;
  if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
    SetLastError(ERROR_ACCESS_DENIED);  // what the system itself says to writing either
    return false;
  }
  target->exists = true;
  target->attributes = info.dwFileAttributes;
  DWORD size = GetFinalPathNameByHandleW(file.get(), nullptr, 0, FILE_NAME_NORMALIZED);
  if (size > 0) {
    std::wstring final_path(size, L'\0');
    size = GetFinalPathNameByHandleW(file.get(), final_path.data(), size, FILE_NAME_NORMALIZED);
    if (size > 0 && size < final_path.size()) target->path = final_path.substr(0, size);
  }
  return true;
}

bool WriteAll(HANDLE file, std::string_view bytes, const WriteFault* fault) {
  size_t limit = fault ? fault->fail_after_bytes : bytes.size();
  size_t done = 0;
  while (done < bytes.size()) {
    if (done >= limit) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    DWORD chunk = static_cast<DWORD>(std::min<size_t>({bytes.size() - done, limit - done, 1u << 30}));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

// A name beside the target that no other writer uses: process id and a counter.
std::wstring TemporaryName(const std::wstring& target) {
  static std::atomic<unsigned> counter{0};
  wchar_t suffix[48];
  std::swprintf(suffix, sizeof suffix / sizeof suffix[0], L".tmp-%lu-%u", GetCurrentProcessId(), counter++);
  return target + suffix;
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, const WriteFault* fault) {
  Target target;
  if (path.empty()) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  if (!FindTarget(WideFromUtf8(path), &target)) return false;
  std::wstring temp;
  HANDLE created = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
    temp = TemporaryName(target.path);
    // Written only by us, shared with no one, until it takes the target's place.
    created = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  Win32Handle file(created);
  if (!file.valid()) return false;
  bool ok = WriteAll(file.get(), bytes, fault);
  // No FlushFileBuffers, as on Linux no fsync: the move already gives old-or-new
  // against a crashed process, and the file is rewritten after every row.
  ok = file.Close() && ok;
  if (ok) {
    ok = MoveFileExW(temp.c_str(), target.path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
  if (!ok) {
    const DWORD why = GetLastError();  // the failure's, not the clean-up's
    DeleteFileW(temp.c_str());
    SetLastError(why);
    return false;
  }
  if (target.exists && (target.attributes & kKeptAttributes)) {
    SetFileAttributesW(target.path.c_str(), target.attributes & kKeptAttributes);
  }
  return true;
}
