// The desktop (platform/desktop.h) on Windows: the top-level windows as the
// Win32 search of the terminal link reads them (the same source as the Wine
// bridge's) and registered messages posted with PostMessageA. Texts reach the
// window system as UTF-16 converted from GBK, whatever the ANSI code page.
#include "platform/desktop.h"
#include "platform/win32/wide_text_win32.h"
#include "platform/win32/window_search_win32.h"

namespace {

HWND ToHandle(WindowHandle window) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(window)); }

}  // namespace

std::vector<WindowHandle> EnumTopLevelWindows() {
  std::vector<WindowHandle> windows;
  for (HWND window : win32::TopLevelWindows()) windows.push_back(reinterpret_cast<uintptr_t>(window));
  return windows;
}

Text GetWindowTitle(WindowHandle window) { return win32::WindowTitle(ToHandle(window)); }

Text GetWindowClass(WindowHandle window) { return win32::WindowClass(ToHandle(window)); }

uint32_t RegisterDesktopMessage(const Text& name) { return RegisterWindowMessageA(name.c_str()); }

Status PostWindowMessage(WindowHandle window, uint32_t message, int64_t wparam, int64_t lparam) {
  if (!PostMessageA(ToHandle(window), message, static_cast<WPARAM>(wparam), static_cast<LPARAM>(lparam))) {
    return LastSystemError("post", "window " + std::to_string(window));
  }
  return Status::Ok();
}
