// window-probe CLASS: prints where the last visible top-level window of a
// window class lies, for tests that drive Wine's windows from outside:
// "window LEFT TOP RIGHT BOTTOM" and "client X Y" (the client area's origin),
// in screen pixels. Exit status 1 when no such window is shown.
#include <windows.h>

#include <cstdio>
#include <cstring>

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window-probe CLASS\n");
    return 2;
  }
  Search search{argv[1]};
  EnumWindows(&Visit, reinterpret_cast<LPARAM>(&search));
  if (!search.found) return 1;
  RECT outer;
  GetWindowRect(search.found, &outer);
  POINT client{0, 0};
  ClientToScreen(search.found, &client);
  std::printf("window %ld %ld %ld %ld\nclient %ld %ld\n", outer.left, outer.top, outer.right, outer.bottom, client.x,
              client.y);
  return 0;
}
