// window-probe CLASS: prints where the last visible top-level window of a
// window class lies, for tests that drive Wine's windows from outside:
// "window LEFT TOP RIGHT BOTTOM" and "client X Y" (the client area's origin),
// in screen pixels. window-probe --focus CLASS: prints what takes the keys,
// "foreground CLASS" (the foreground window's class), "focus CLASS" (the class
// of the focus window of that window's thread) and "text TEXT" (the focus
// window's text, UTF-8), so that a test types only once a window is ready for
// it. Exit status 1 when no such window is shown.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Search {
  const char* class_name;
  HWND found = nullptr;
};

BOOL CALLBACK Visit(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  if (IsWindowVisible(window) && std::strcmp(name, search->class_name) == 0) search->found = window;
  return TRUE;
}

std::string ClassOf(HWND window) {
  char name[256] = {};
  if (window) GetClassNameA(window, name, sizeof name);
  return name;
}

// The window's text as UTF-8, asked of its own thread, whatever process it is in.
std::string TextOf(HWND window) {
  if (!window) return {};
  wchar_t text[4096] = {};
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, sizeof text / sizeof text[0], reinterpret_cast<LPARAM>(text),
                           SMTO_ABORTIFHUNG, 10000, &copied)) {
    return {};
  }
  char utf8[4096 * 3] = {};
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
  return utf8;
}

void PrintPlace(HWND window) {
  RECT outer;
  GetWindowRect(window, &outer);
  POINT client{0, 0};
  ClientToScreen(window, &client);
  std::printf("window %ld %ld %ld %ld\nclient %ld %ld\n", outer.left, outer.top, outer.right, outer.bottom, client.x,
              client.y);
}

void PrintFocus(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  HWND focus = GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
  std::printf("foreground %s\nfocus %s\ntext %s\n", ClassOf(GetForegroundWindow()).c_str(), ClassOf(focus).c_str(),
              TextOf(focus).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const bool focus = argc == 3 && std::strcmp(argv[1], "--focus") == 0;
  if (argc != 2 && !focus) {
    std::fprintf(stderr, "usage: window-probe [--focus] CLASS\n");
    return 2;
  }
  Search search{argv[argc - 1]};
  EnumWindows(&Visit, reinterpret_cast<LPARAM>(&search));
  if (!search.found) return 1;
  if (focus) {
    PrintFocus(search.found);
  } else {
    PrintPlace(search.found);
  }
  return 0;
}
