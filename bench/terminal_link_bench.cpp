// The time from a double-click on the board's table to the window procedure of
// the Win32 terminal stand-in under Wine (WINEPREFIX), for the second and later
// double-clicks (target: a median under 20 ms). The first one, which starts the
// board's helper, is shown apart. Real pointer events through XTest.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/board_table.h"
#include "platform/encoding.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
// Xlib comes after the program's headers: its macro Status (int) would stand
// for their Status class.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kDoubleClicks = 21;

void Button(Display* d, bool press) {
  XTestFakeButtonEvent(d, 1, press, CurrentTime);
  XFlush(d);
}

void Click(Display* d, int x, int y) {
  XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
  Button(d, true);
  Button(d, false);
}

// A double-click at (x, y); the time from its second press, which makes it one,
// to the stand-in's line.
double DoubleClickMs(Display* d, int x, int y, ChildProcess& terminal) {
  Click(d, x, y);
  std::this_thread::sleep_for(40ms);
  auto start = Clock::now();
  Button(d, true);
  Button(d, false);
  bool received = terminal.ReadLine(5s).has_value();
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return received ? ms : -1;
}

}  // namespace

int main() {
  Display* d = XOpenDisplay(nullptr);
  if (!d || !std::getenv("WINEPREFIX")) {
    std::fprintf(stderr, "terminal_link_bench: needs an X display and WINEPREFIX\n");
    return 1;
  }
  TempDir dir;
  std::filesystem::copy_file(BinaryPath("limitup-board"), dir.File("limitup-board"));
  auto table = MakeBoardTable();
  WriteTableHeader(*table);
  table->SetCellData(1, 1, kDataText, Text("600519"));
  table->SaveToFile(Utf8ToGbk(dir.File("涨停原因.txt")));

  ChildProcess terminal({"/usr/bin/env", "wine", BinaryPath("terminal-standin-win32.exe")},
                        {"LC_ALL=C.UTF-8", "WINEDEBUG=-all"});
  if (!terminal.ReadLine(60s)) {
    std::fprintf(stderr, "terminal_link_bench: the Win32 stand-in did not start\n");
    return 1;
  }
  ChildProcess board({dir.File("limitup-board")}, {"XDG_CACHE_HOME=" + dir.File("cache"), "LC_ALL=C.UTF-8"});
  ChildProcess search({"/usr/bin/xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(board.pid())});
  std::optional<std::string> id = search.ReadLine(20s);
  if (!id) {
    std::fprintf(stderr, "terminal_link_bench: the board's window did not appear\n");
    return 1;
  }
  int left = 0, top = 0;
  Window child = None;
  XTranslateCoordinates(d, std::stoul(*id), DefaultRootWindow(d), 0, 0, &left, &top, &child);

  Click(d, left + 572, top + 28);  // 按钮2 reopens the table file
  std::this_thread::sleep_for(500ms);
  const int code_x = left + 8 + 60 + 35, first_row_y = top + 56 + 2 + 24 + 12;
  std::vector<double> later;
  double first = -1;
  for (int i = 0; i < kDoubleClicks; ++i) {
    double ms = DoubleClickMs(d, code_x, first_row_y, terminal);
    if (ms < 0) {
      std::fprintf(stderr, "terminal_link_bench: double-click %d did not reach the stand-in\n", i + 1);
      return 1;
    }
    if (i == 0) {
      first = ms;
    } else {
      later.push_back(ms);
    }
    Click(d, left + 20, top + 300);      // away from the editor the double-click opened
    std::this_thread::sleep_for(600ms);  // past the double-click interval
  }
  std::sort(later.begin(), later.end());
  std::printf("terminal link under Wine: first double-click %.1f ms (starts the helper)\n", first);
  std::printf("terminal link under Wine: later double-clicks median %.1f ms, max %.1f ms over %zu (target < 20 ms)\n",
              later[later.size() / 2], later.back(), later.size());
  XCloseDisplay(d);
  return 0;
}
