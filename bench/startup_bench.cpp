// Process start to first paint of the board's window (target: under 300 ms),
// seen as the table's header appearing in the screen's pixels, and the idle
// resident memory two seconds later (target: under 80 MB).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: startup_bench LIMITUP_BOARD [RUNS]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "startup_bench: needs an X display\n");
    return 1;
  }
  const int screen_w = DisplayWidth(d, DefaultScreen(d)), screen_h = DisplayHeight(d, DefaultScreen(d));
  // A point inside the header row of the table of the centred window.
  const int x = (screen_w - 958) / 2 + 8 + 100, y = (screen_h - 423) / 2 + 56 + 12;
  const unsigned long background = PixelAt(d, x, y);
  double total_ms = 0;
  long rss = 0;
  for (int run = 0; run < runs; ++run) {
    auto start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      execl(argv[1], argv[1], nullptr);
      _exit(127);
    }
    while (PixelAt(d, x, y) == background && Clock::now() - start < std::chrono::seconds(10)) {
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    total_ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    rss = ResidentKilobytes(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  std::printf("startup: process start to first paint %.0f ms (target < 300 ms)\n", total_ms / runs);
  std::printf("startup: idle resident memory %ld MB (target < 80 MB)\n", rss / 1024);
  return 0;
}
