// ReadWholeFile (platform/read_file.h) on Windows, opened by its UTF-16 path.
// Others may write to the file while it is read, and read it unless the
// caller asked for writers only.
#include <windows.h>

#include <algorithm>

#include "platform/read_file.h"
#include "platform/read_until_end.h"
#include "platform/win32/handle_win32.h"
#include "platform/win32/wide_text_win32.h"

namespace {

Status ReadAll(const std::string& path, HANDLE file, std::string* data, const FileHeadCheck* head_check) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size) || size.QuadPart < 0) return CannotReadFile(path);
  return ReadUntilEnd(
      path, static_cast<size_t>(size.QuadPart), data,
      [file](char* buffer, size_t room) -> long {
        DWORD read = 0;
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(room, 1u << 30));
        return ReadFile(file, buffer, chunk, &read, nullptr) ? static_cast<long>(read) : -1;
      },
      head_check);
}

Status Read(const std::string& path, std::string* data, ReadSharing sharing, const FileHeadCheck* head_check) {
  data->clear();
  std::wstring wide = WideFromUtf8(path);
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return CannotOpenFile(path);
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return NotARegularFile(path);
  DWORD share = sharing == ReadSharing::kWritersOnly ? FILE_SHARE_WRITE : FILE_SHARE_READ | FILE_SHARE_WRITE;
  Win32Handle file(
      CreateFileW(wide.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return CannotOpenFile(path);
  // A device or pipe under a file's name is not read from.
  Status result =
      GetFileType(file.get()) != FILE_TYPE_DISK ? NotARegularFile(path) : ReadAll(path, file.get(), data, head_check);
  if (!result) data->clear();
  return result;
}

}  // namespace

Status ReadWholeFile(const std::string& path, std::string* data, ReadSharing sharing) {
  return Read(path, data, sharing, nullptr);
}

Status ReadWholeFile(const std::string& path, std::string* data, ReadSharing sharing, const FileHeadCheck& head_check) {
  return Read(path, data, sharing, &head_check);
}
