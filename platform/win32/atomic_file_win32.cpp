// ReplaceFileAtomically (platform/atomic_file.h) on Windows, by its UTF-16
// path: the bytes go to a new file beside the target, which is renamed over
// it by the handle it was written through (FileRenameInfo with
// ReplaceIfExists, the rename that MoveFileExW makes, without the calls
// around it that a move needs) and then closed.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/once_per_key.h"
#include "platform/win32/handle_win32.h"
#include "platform/win32/wide_text_win32.h"

namespace {

// Attributes that the replaced file keeps; the new file is created with
// those that CreateFileW takes, and given the others once in place.
constexpr DWORD kCreatedAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
constexpr DWORD kKeptAttributes = kCreatedAttributes | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

struct Target {
  std::wstring path;  // the file itself, once links are followed
  bool exists = false;
  DWORD attributes = 0;
};

// Looks at the file that `path` (UTF-8) names, following links. A failure when
// it exists but is no regular file we may write: a folder, a device, a read-only file.
Status FindTarget(const std::string& path, Target* target) {
  using Code = Status::Code;
  const std::wstring wide = WideFromUtf8(path);
  target->path = wide;
  if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) {
    return GetLastError() == ERROR_FILE_NOT_FOUND ? Status::Ok() : LastSystemError("replace", path);
  }
  // Opened for no access at all, only to learn what it is. Each question
  // asked of the handle costs a call into the system (under Wine a round trip
  // to its server): the attributes come from FileBasicInfo, not from
  // GetFileInformationByHandle, which also asks the volume for its serial number.
  Win32Handle file(CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return LastSystemError("replace", path);
  FILE_BASIC_INFO info;
  if (!GetFileInformationByHandleEx(file.get(), FileBasicInfo, &info, sizeof info) ||
      GetFileType(file.get()) != FILE_TYPE_DISK) {
    return Status::Failure(Code::kNotAFile, "the path names no regular file", "replace", path);
  }
  if (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    return Status::Failure(Code::kNotAFile, "the path names a folder", "replace", path);
  }
  if (info.FileAttributes & FILE_ATTRIBUTE_READONLY) {
    return Status::Failure(Code::kPermissionDenied, "the file is read-only", "replace", path);
  }
  target->exists = true;
  target->attributes = info.FileAttributes;
  // Most paths fit the first buffer; a longer one is asked for again at its size.
  std::wstring final_path(MAX_PATH, L'\0');
  DWORD size = GetFinalPathNameByHandleW(file.get(), final_path.data(), static_cast<DWORD>(final_path.size()),
                                         FILE_NAME_NORMALIZED);
  if (size >= final_path.size()) {
    final_path.assign(size, L'\0');
    size = GetFinalPathNameByHandleW(file.get(), final_path.data(), size, FILE_NAME_NORMALIZED);
  }
  if (size > 0 && size < final_path.size()) target->path = final_path.substr(0, size);
  return Status::Ok();
}

// True when a program holds the file open without letting others rename or
// delete it, which a replace reports only as access denied.
bool HeldByAnotherProgram(const std::wstring& path) {
  Win32Handle probe(CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return !probe.valid() && GetLastError() == ERROR_SHARING_VIOLATION;
}

// Renames the file that `file` (opened with DELETE access) is to `target`,
// replacing it; false with the system's error when it could not.
bool RenameOver(HANDLE file, const std::wstring& target) {
  const size_t name_bytes = target.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(offsetof(FILE_RENAME_INFO, FileName) + name_bytes + sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(rename->FileName, target.c_str(), name_bytes + sizeof(wchar_t));
  return SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()));
}

// Moves the written file, by the handle it was written through, over the
// target; ERROR_SUCCESS, or why it could not. The system refuses the move
// while another program's replace of the same file is under way (access
// denied, or a sharing violation while the other holds the file), which lasts
// a few milliseconds: such a refusal is tried again for a little while before
// it counts.
DWORD MoveIntoPlace(HANDLE moved, const std::wstring& target) {
  constexpr DWORD kRetryForMs = 500;
  const ULONGLONG start = GetTickCount64();
  for (DWORD pause = 1;; pause = std::min<DWORD>(pause * 2, 16)) {
    if (RenameOver(moved, target)) return ERROR_SUCCESS;
    DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED && HeldByAnotherProgram(target)) error = ERROR_SHARING_VIOLATION;
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || GetTickCount64() - start >= kRetryForMs) {
      return error;
    }
    Sleep(pause);
  }
}

constexpr wchar_t kTemporaryMark[] = L".tmp-";

// A name beside the target that no other writer uses: process id and a counter.
std::wstring TemporaryName(const std::wstring& target) {
  static std::atomic<unsigned> counter{0};
  wchar_t suffix[48];
  std::swprintf(suffix, sizeof suffix / sizeof suffix[0], L"%ls%lu-%u", kTemporaryMark, GetCurrentProcessId(),
                counter++);
  return target + suffix;
}

// True while a process with this id runs.
bool ProcessRuns(DWORD id) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

// Removes the temporary files beside `target` whose process no longer runs:
// those of a replace that was killed. Those of this process and of any other
// that still runs are left alone, so a replace under way keeps its file.
void RemoveLeftTemporaries(const std::wstring& target) {
  const std::wstring prefix = target + kTemporaryMark;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((prefix + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  const size_t slash = target.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : target.substr(0, slash + 1);
  const std::wstring name_prefix = prefix.substr(folder.size());
  do {
    const std::wstring name = found.cFileName;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY || name.compare(0, name_prefix.size(), name_prefix) != 0) {
      continue;
    }
    unsigned long id = 0;
    unsigned n = 0;
    wchar_t rest = 0;
    if (std::swscanf(name.c_str() + name_prefix.size(), L"%lu-%u%lc", &id, &n, &rest) != 2) continue;
    if (id != GetCurrentProcessId() && !ProcessRuns(id)) DeleteFileW((folder + name).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// Once per target and process: a killed replace leaves its file behind only
// before this process's first replace of the target.
void RemoveLeftTemporariesOnce(const std::wstring& target) {
  static OncePerKey<std::wstring> cleaned;
  if (cleaned.First(target)) RemoveLeftTemporaries(target);
}

}  // namespace

Status ReplaceFileAtomically(const std::string& path, std::span<const std::string_view> pieces,
                             const FileWriter& writer) {
  if (path.empty()) return Status::Failure(Status::Code::kNotFound, "the path is empty", "replace", path);
  Target target;
  if (Status found = FindTarget(path, &target); !found) return found;
  RemoveLeftTemporariesOnce(target.path);
  const DWORD kept = target.exists ? target.attributes & kKeptAttributes : 0;
  const DWORD created_attributes = kept & kCreatedAttributes ? kept & kCreatedAttributes : FILE_ATTRIBUTE_NORMAL;
  std::wstring temp;
  HANDLE created = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
    temp = TemporaryName(target.path);
    // Written only by us, and renamed by this handle: opening the file again
    // for the rename would cost another open and close. Readers are let in
    // (no one knows its name before it takes the target's place), writers
    // are not.
    created = CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                          CREATE_NEW, created_attributes, nullptr);
    if (created == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return LastSystemError("replace", path);
  }
  Win32Handle file(created);
  if (!file.valid()) return SystemError(ERROR_FILE_EXISTS, "replace", path);
  Status replaced = writer.Write(reinterpret_cast<SystemFile>(file.get()), pieces).About("replace", path);
  // No FlushFileBuffers, as on Linux no fsync: the move already gives old-or-new
  // against a crashed process, and the file is rewritten after every row.
  if (replaced) {
    if (const DWORD error = MoveIntoPlace(file.get(), target.path); error != ERROR_SUCCESS) {
      replaced = SystemError(error, "replace", path);
    }
  }
  if (!file.Close() && replaced) replaced = LastSystemError("replace", path);
  if (!replaced) {
    DeleteFileW(temp.c_str());
    return replaced;
  }
  if (kept & ~kCreatedAttributes) SetFileAttributesW(target.path.c_str(), kept);
  return Status::Ok();
}
