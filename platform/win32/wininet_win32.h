// What the WinInet back-end of HttpGet (http_get_wininet.cpp) and its
// certificate check share: a handle that closes itself, and the one-line
// reason of a failed WinInet call.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <wininet.h>

#include <string>

#include "platform/status.h"
#include "platform/win32/wide_text_win32.h"
#include "platform/win32/wininet_error_text_win32.h"

class Internet {
 public:
  explicit Internet(HINTERNET h = nullptr) : h_(h) {}
  ~Internet() {
    if (h_) InternetCloseHandle(h_);
  }
  Internet(const Internet&) = delete;
  Internet& operator=(const Internet&) = delete;
  HINTERNET get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HINTERNET h_;
};

// "CALL failed: WORDS, WinInet error N (the system's text for it)", on one
// line, in UTF-8 whatever the system's code page; the words are the program's
// own (WinInetErrorWords), since the system has no text for many of them.
inline std::string WinInetFailure(const char* call, DWORD code = GetLastError()) {
  std::string text =
      std::string(call) + " failed: " + WinInetErrorWords(code) + ", WinInet error " + std::to_string(code);
  wchar_t message[512] = L"";
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
                                GetModuleHandleW(L"wininet.dll"), code, 0, message, 512, nullptr);
  std::wstring said(message, length);
  while (!said.empty() &&
         (said.back() == L'\n' || said.back() == L'\r' || said.back() == L' ' || said.back() == L'.')) {
    said.pop_back();
  }
  for (wchar_t& c : said) c = c == L'\r' || c == L'\n' ? L' ' : c;
  return said.empty() ? text : text + " (" + Utf8FromWide(said) + ")";
}

// The failure of WinInet call `call` with error `code`, of the kind the error stands for.
inline Status WinInetStatus(const char* call, DWORD code = GetLastError()) {
  return Status::Failure(WinInetErrorKind(code), WinInetFailure(call, code));
}
