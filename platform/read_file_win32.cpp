// Reading a whole file on Windows, opened by its UTF-16 path. Others may write
// to the file while it is read, but not read it.
#include <windows.h>

#include <new>

#include "platform/read_file.h"
#include "platform/wide_text_win32.h"

namespace {

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (valid()) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

FileRead ReadAll(HANDLE file, std::string* data) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size) || size.QuadPart < 0) return FileRead::kCannotRead;
  try {
    // One byte more than the size, so that a file read whole ends in a read of 0.
    data->resize(static_cast<size_t>(size.QuadPart) + 1);
    size_t done = 0;
    for (;;) {
      if (done == data->size()) data->resize(data->size() * 2);
      DWORD chunk = static_cast<DWORD>(std::min<size_t>(data->size() - done, 1u << 30));
      DWORD read = 0;
      if (!ReadFile(file, data->data() + done, chunk, &read, nullptr)) return FileRead::kCannotRead;
      if (read == 0) break;
      done += read;
    }
    data->resize(done);
    return FileRead::kOk;
  } catch (const std::bad_alloc&) {
    return FileRead::kCannotRead;
  }
}

}  // namespace

FileRead ReadWholeFile(const std::string& path, std::string* data) {
  data->clear();
  std::wstring wide = WideFromUtf8(path);
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FileRead::kCannotOpen;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileRead::kNotAFile;
  Handle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                          nullptr));
  if (!file.valid()) return FileRead::kCannotOpen;
  // A device or pipe under a file's name is not read from.
  FileRead result = GetFileType(file.get()) != FILE_TYPE_DISK ? FileRead::kNotAFile : ReadAll(file.get(), data);
  if (result != FileRead::kOk) data->clear();
  return result;
}
