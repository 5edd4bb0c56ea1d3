// The X desktop a window test runs on: an X server of the test's own, and the
// window manager over it (none, or openbox with a theme the test picks).
#pragma once

#include <QRect>
#include <memory>
#include <ostream>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

// Xvfb on a free display, with DISPLAY pointing at it while the object lives.
class PrivateXServer {
 public:
  PrivateXServer();
  const std::string& display() const { return display_; }

 private:
  ChildProcess xvfb_;
  std::string display_;
};

enum class WindowManagerKind {
  kNone,
  kOpenbox,                    // a frame with 1-pixel borders all round
  kOpenboxWithoutSideBorders,  // title bar and bottom handle only: left and right extents 0
};
const char* WindowManagerName(WindowManagerKind kind);
inline void PrintTo(WindowManagerKind kind, std::ostream* out) { *out << WindowManagerName(kind); }

// Runs the window manager on DISPLAY from construction until destruction;
// windows are managed once the constructor returns.
class WindowManager {
 public:
  explicit WindowManager(WindowManagerKind kind);
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

 private:
  TempDir config_;
  std::unique_ptr<ChildProcess> openbox_;
};

// The outer rectangle of a top-level window as the X server has it: the
// window manager's frame around it, or the window itself without one.
QRect OuterGeometryOnScreen(unsigned long window);
// True while the window is mapped and all its ancestors are (not iconified).
bool ViewableOnScreen(unsigned long window);
// True when the top-level window (with its frame) holding `upper` is stacked
// above the one holding `lower`.
bool StackedAbove(unsigned long upper, unsigned long lower);
