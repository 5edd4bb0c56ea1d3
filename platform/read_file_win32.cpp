// Reading a whole file on Windows, opened by its UTF-16 path. Others may write
// to the file while it is read, but not read it.
#include <windows.h>

#include <algorithm>

#include "platform/handle_win32.h"
#include "platform/read_file.h"
#include "platform/read_until_end.h"
#include "platform/wide_text_win32.h"

namespace {

FileRead ReadAll(HANDLE file, std::string* data) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size) || size.QuadPart < 0) return FileRead::kCannotRead;
  return ReadUntilEnd(static_cast<size_t>(size.QuadPart), data, [file](char* buffer, size_t room) -> long {
    DWORD read = 0;
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(room, 1u << 30));
    return ReadFile(file, buffer, chunk, &read, nullptr) ? static_cast<long>(read) : -1;
  });
}

}  // namespace

FileRead ReadWholeFile(const std::string& path, std::string* data) {
  data->clear();
  std::wstring wide = WideFromUtf8(path);
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FileRead::kCannotOpen;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileRead::kNotAFile;
  Win32Handle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return FileRead::kCannotOpen;
  // A device or pipe under a file's name is not read from.
  FileRead result = GetFileType(file.get()) != FILE_TYPE_DISK ? FileRead::kNotAFile : ReadAll(file.get(), data);
  if (result != FileRead::kOk) data->clear();
  return result;
}
