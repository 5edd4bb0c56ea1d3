// Process start to first paint of the board's window, seen as the point inside
// its table's header changing in the screen's pixels, and the idle resident
// memory two seconds later, against the anchor (startup_anchor_qt.cpp: a bare
// Qt window showing one Chinese label) run turn about in the same run.
// Targets: at most 1.2 times the anchor's time, idle at most 35 MB.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

unsigned long PixelAt(Display* d, int x, int y) {
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0;
  unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return pixel;
}

long ResidentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Program {
  const char* path;
  std::vector<double> paint_ms;
  std::vector<double> idle_mb;
};

// One start of `program`: the time to its first paint at (x, y), then its
// idle memory; false when nothing was painted within 10 s.
bool StartOnce(Display* d, int x, int y, Program& program) {
  const unsigned long background = PixelAt(d, x, y);
  const auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    execl(program.path, program.path, nullptr);
    _exit(127);
  }
  bool painted = false;
  while (!(painted = PixelAt(d, x, y) != background) && Clock::now() - start < std::chrono::seconds(10)) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  program.paint_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  std::this_thread::sleep_for(std::chrono::seconds(2));
  program.idle_mb.push_back(ResidentKilobytes(pid) / 1024.0);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  return painted;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: startup_bench LIMITUP_BOARD STARTUP_ANCHOR [RUNS]\n");
    return 2;
  }
  const int runs = argc > 3 ? std::atoi(argv[3]) : 10;
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "startup_bench: needs an X display\n");
    return 1;
  }
  const int screen_w = DisplayWidth(d, DefaultScreen(d)), screen_h = DisplayHeight(d, DefaultScreen(d));
  // A point inside the header row of the table of the centred window, and
  // inside the anchor's label.
  const int x = (screen_w - 958) / 2 + 8 + 100, y = (screen_h - 423) / 2 + 56 + 12;
  Program board{argv[1], {}, {}}, anchor{argv[2], {}, {}};
  // Turn about, so that both meet the same state of the machine's caches.
  for (int run = 0; run < runs; ++run) {
    for (Program* program : {&anchor, &board}) {
      if (!StartOnce(d, x, y, *program)) {
        std::fprintf(stderr, "startup_bench: %s painted nothing within 10 s\n", program->path);
        return 1;
      }
    }
  }
  const double board_ms = Median(board.paint_ms), anchor_ms = Median(anchor.paint_ms);
  std::printf(
      "startup: process start to first paint %.1f ms, anchor (a bare Qt window with one Chinese label) %.1f ms\n",
      board_ms, anchor_ms);
  std::printf("startup: ratio %.2f (target <= 1.2), medians of %d starts each\n", board_ms / anchor_ms, runs);
  std::printf("startup: idle resident memory %.1f MB (target <= 35 MB), anchor %.1f MB\n", Median(board.idle_mb),
              Median(anchor.idle_mb));
  return 0;
}
