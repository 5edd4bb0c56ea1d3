// Whole files on Windows, opened by their UTF-16 paths: the replacement is
// written to a new file beside the target and moved over it with
// MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH).
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/atomic_file.h"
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
  bool Close() {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return CloseHandle(h) != 0;
  }

 private:
  HANDLE h_;
};

bool WriteAll(HANDLE file, std::string_view bytes, const WriteFault* fault) {
  size_t limit = fault ? fault->fail_after_bytes : bytes.size();
  size_t done = 0;
  while (done < bytes.size()) {
    if (done >= limit) return false;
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
  std::wstring target = WideFromUtf8(path);
  if (target.empty()) return false;
  std::wstring temp;
  HANDLE created = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
    temp = TemporaryName(target);
    // Written only by us, shared with no one, until it takes the target's place.
    created = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  Handle file(created);
  if (!file.valid()) return false;
  bool ok = WriteAll(file.get(), bytes, fault);
  // No FlushFileBuffers, as on Linux no fsync: the move already gives old-or-new
  // against a crashed process, and the file is rewritten after every row.
  ok = file.Close() && ok;
  if (ok) ok = MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!ok) DeleteFileW(temp.c_str());
  return ok;
}

bool ReadEntireFile(const std::string& path, std::string* data) {
  // Others may write to the file or move a new one over it while we read, but not read it.
  Handle file(CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) return false;
  data->resize(static_cast<size_t>(size.QuadPart));
  size_t done = 0;
  while (done < data->size()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(data->size() - done, 1u << 30));
    DWORD read = 0;
    if (!ReadFile(file.get(), data->data() + done, chunk, &read, nullptr)) return false;
    if (read == 0) break;  // the file shrank meanwhile: what remains
    done += read;
  }
  data->resize(done);
  return true;
}
