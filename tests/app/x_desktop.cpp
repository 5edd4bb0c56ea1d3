/*
 * Starts a private Xvfb and, on request, openbox over it, then answers questions about windows by
 * asking the X server itself. The server's constructor stores its display in DISPLAY, and each
 * query opens a short connection of its own that reads that variable, so the server has to be
 * constructed first. Stacking and geometry are taken from the root's child that holds the window,
 * so a frame counts as part of it.
 */
#include "tests/app/x_desktop.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;

// An openbox theme of the test's own, so the frame does not depend on the
// themes installed: borders of `border_width`, a title bar and a 3-pixel handle.
std::string Themerc(int border_width) {
  return "border.width: " + std::to_string(border_width) +
         "\n"
         "padding.width: 3\n"
         "padding.height: 2\n"
         "window.handle.width: 3\n"
         "window.client.padding.width: 0\n"
         "window.client.padding.height: 0\n";
}

// The theme name must match the BoardTest directory that the WindowManager constructor writes
// under XDG_DATA_HOME.
const char kRcXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme><name>BoardTest</name><titleLayout>NLIMC</titleLayout></theme>
  <desktops><number>1</number></desktops>
</openbox_config>
)";

}  // namespace

const char* WindowManagerName(WindowManagerKind kind) {
  switch (kind) {
    case WindowManagerKind::kNone:
      return "NoWindowManager";
    case WindowManagerKind::kOpenbox:
      return "Openbox";
    case WindowManagerKind::kOpenboxWithoutSideBorders:
      return "OpenboxWithoutSideBorders";
  }
  return "Unknown";
}

// With exec, Xvfb replaces the shell and is itself the child process. It picks a free display and
// prints the number on stdout; -noreset keeps it from resetting whenever the last client
// disconnects, as after a query.
PrivateXServer::PrivateXServer()
    : xvfb_({"/bin/sh", "-c",
             "exec /usr/bin/Xvfb -displayfd 1 -screen 0 1280x800x24 -noreset -nolisten tcp 2>/dev/null"}) {
  std::optional<std::string> number = xvfb_.ReadLine(20s);
  if (!number) throw std::runtime_error("Xvfb did not start");
  display_ = ":" + *number;
  ::setenv("DISPLAY", display_.c_str(), 1);
}

WindowManager::WindowManager(WindowManagerKind kind) {
  if (kind == WindowManagerKind::kNone) return;
  std::filesystem::create_directories(config_.File("data/themes/BoardTest/openbox-3"));
  config_.Write("data/themes/BoardTest/openbox-3/themerc",
                Themerc(kind == WindowManagerKind::kOpenboxWithoutSideBorders ? 0 : 1));
  config_.Write("rc.xml", kRcXml);
  // Openbox runs the startup command once it manages windows; before that a
  // window can still be mapped without a frame.
  openbox_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"/usr/bin/openbox", "--sm-disable", "--config-file", config_.File("rc.xml"), "--startup",
                               "/bin/echo managing"},
      std::vector<std::string>{"XDG_DATA_HOME=" + config_.File("data"), "XDG_CONFIG_HOME=" + config_.File("config"),
                               "XDG_CACHE_HOME=" + config_.File("cache")});
  // An empty result differs from "managing" too, so getting no line also throws.
  if (openbox_->ReadLine(20s) != "managing") throw std::runtime_error("openbox did not start");
}

WindowManager::~WindowManager() {
  if (openbox_) openbox_->Kill(SIGTERM);
}

namespace {

// The child of the root that holds the window: the window manager's frame, or
// the window itself without one.
Window TopLevelOf(Display* d, Window window) {
  Window top = window, root = None, parent = None, *children = nullptr;
  unsigned int count = 0;
  // For a client in a frame, the first pass moves to the frame; the second finds the root as its
  // parent and stops there. The parent is None only when the window is the root.
  while (XQueryTree(d, top, &root, &parent, &children, &count)) {
    if (children) XFree(children);
    if (parent == root || parent == None) break;
    top = parent;
  }
  return top;
}

}  // namespace

bool StackedAbove(unsigned long upper, unsigned long lower) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  const Window upper_top = TopLevelOf(d, upper), lower_top = TopLevelOf(d, lower);
  Window root = None, parent = None, *children = nullptr;
  unsigned int count = 0;
  // -1 means not found, which makes the answer false, as does one top-level window holding both.
  int upper_at = -1, lower_at = -1;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) {  // from the bottom up
      if (children[i] == upper_top) upper_at = static_cast<int>(i);
      if (children[i] == lower_top) lower_at = static_cast<int>(i);
    }
    if (children) XFree(children);
  }
  XCloseDisplay(d);
  return upper_at >= 0 && lower_at >= 0 && upper_at > lower_at;
}

QRect OuterGeometryOnScreen(unsigned long window) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return {};
  Window top = TopLevelOf(d, window);
  XWindowAttributes a{};
  int x = 0, y = 0;
  Window child = None;
  QRect outer;
  if (XGetWindowAttributes(d, top, &a) && XTranslateCoordinates(d, top, a.root, 0, 0, &x, &y, &child)) {
    // The translated origin lies inside the border and the width leaves it out: x 100, width 300
    // and border 1 give 99 and 302.
    outer = QRect(x - a.border_width, y - a.border_width, a.width + 2 * a.border_width, a.height + 2 * a.border_width);
  }
  XCloseDisplay(d);
  return outer;
}

bool ViewableOnScreen(unsigned long window) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  XWindowAttributes a{};
  // Asks about the window itself, since a mapped window in an unmapped frame is IsUnviewable.
  bool viewable = XGetWindowAttributes(d, window, &a) && a.map_state == IsViewable;
  XCloseDisplay(d);
  return viewable;
}
