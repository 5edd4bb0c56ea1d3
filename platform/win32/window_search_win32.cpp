// The Win32 window search (platform/win32/window_search_win32.h) with EnumWindows and the wide calls.
#include "platform/win32/window_search_win32.h"

#include <iterator>

#include "platform/win32/wide_text_win32.h"
#include "platform/window_text.h"

namespace win32 {
namespace {

BOOL CALLBACK CollectWindow(HWND window, LPARAM windows) {
  reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
  return TRUE;
}

// UTF-16 to GBK (code page 936 whatever the system's ANSI code page is), cut to
// the window-text limit.
Text ToWindowText(const wchar_t* wide, int length) {
  if (length <= 0) return {};
  return CutToWindowTextLimit(GbkFromWide(std::wstring_view(wide, static_cast<size_t>(length))));
}

}  // namespace

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

Text WindowTitle(HWND window) {
  // Every GBK byte comes from at most two UTF-16 units (a surrogate pair becomes
  // one "?"), so twice the limit is enough to fill it.
  wchar_t wide[2 * kWindowTextLimit + 1];
  return ToWindowText(wide, GetWindowTextW(window, wide, static_cast<int>(std::size(wide))));
}

Text WindowClass(HWND window) {
  wchar_t wide[2 * kWindowTextLimit + 1];
  return ToWindowText(wide, GetClassNameW(window, wide, static_cast<int>(std::size(wide))));
}

bool PostStockMessage(HWND window, int32_t code) {
  UINT message = RegisterWindowMessageA("Stock");
  return message != 0 && PostMessageA(window, message, static_cast<WPARAM>(code), 0) != 0;
}

}  // namespace win32
