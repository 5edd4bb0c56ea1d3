// SystemError (platform/status.h) on Windows: GetLastError's values in the
// program's words, the system's own text from FormatMessageW in UTF-8.
#include <windows.h>

#include "platform/status.h"
#include "platform/win32/wide_text_win32.h"

namespace {

struct Meaning {
  Status::Code code;
  const char* reason;  // nullptr: "Windows error N"
};

Meaning MeaningOf(DWORD error) {
  using Code = Status::Code;
  switch (error) {
    case ERROR_ACCESS_DENIED:
      return {Code::kPermissionDenied, "permission denied"};
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return {Code::kBusy, "another program holds the file"};
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return {Code::kNoSpace, "the disk is full"};
    case ERROR_WRITE_PROTECT:
      return {Code::kReadOnly, "the disk is write-protected"};
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return {Code::kNotFound, "the folder does not exist"};
    default:
      return {Code::kOther, nullptr};
  }
}

std::string SystemText(DWORD error) {
  wchar_t message[512] = L"";
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, message,
                                512, nullptr);
  std::wstring said(message, length);
  while (!said.empty() && (said.back() == L'\n' || said.back() == L'\r' || said.back() == L' ')) said.pop_back();
  return Utf8FromWide(said);
}

}  // namespace

Status SystemError(int64_t error, std::string operation, std::string subject) {
  const DWORD number = static_cast<DWORD>(error);
  Meaning meaning = MeaningOf(number);
  std::string reason = meaning.reason ? meaning.reason : "Windows error " + std::to_string(number);
  return Status::Failure(meaning.code, std::move(reason), std::move(operation), std::move(subject), SystemText(number));
}

Status LastSystemError(std::string operation, std::string subject) {
  return SystemError(GetLastError(), std::move(operation), std::move(subject));
}
