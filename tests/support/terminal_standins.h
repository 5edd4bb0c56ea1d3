// What the terminal-link tests run beside the board: the X11 terminal stand-in
// on the current display, the Win32 one under Wine in the session of
// WINEPREFIX (started if none runs), and a closer for the warning box.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/terminal_link.h"
#include "platform/desktop.h"
#include "tests/support/child_process.h"

// Closes every message box that opens and remembers its caption and text.
class BoxCloser {
 public:
  BoxCloser();
  // "caption|text" of each box, in order.
  const std::vector<std::string>& seen() const { return seen_; }
  const std::vector<QMessageBox::Icon>& icons() const { return icons_; }

 private:
  QTimer timer_;
  std::vector<std::string> seen_;
  std::vector<QMessageBox::Icon> icons_;
};

// bin/terminal-standin, waited for until the desktop lists its window.
class X11Terminal {
 public:
  explicit X11Terminal(const std::vector<std::string>& args = {});
  bool Listed() const;
  // The next code it printed.
  std::optional<std::string> Received(std::chrono::milliseconds wait = std::chrono::seconds(3));
  WindowHandle window() const { return window_; }

 private:
  std::unique_ptr<ChildProcess> process_;
  WindowHandle window_ = 0;
};

// bin/terminal-standin-win32.exe under `wine` with LC_ALL=C.UTF-8, waited for
// until its windows are up.
class WineTerminal {
 public:
  explicit WineTerminal(const std::vector<std::string>& args = {});
  // The next "CODE WINDOW LAST" line it printed.
  std::optional<std::string> Received(std::chrono::milliseconds wait = std::chrono::seconds(5));
  // Wine's ANSI code page in the stand-in.
  int ansi_code_page() const { return ansi_code_page_; }

 private:
  std::unique_ptr<ChildProcess> process_;
  int ansi_code_page_ = 0;
};

// One stand-in's window and whether the board takes it for the terminal.
struct MatchCase {
  std::vector<std::string> args;
  bool matches;
};

// For each case: starts the stand-in with its arguments, sends a code, and
// expects it to arrive, or else the warning box instead.
template <class Terminal>
void ExpectMatches(const std::vector<MatchCase>& cases, std::chrono::milliseconds wait) {
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.args[1].substr(0, 24));
    Terminal terminal(c.args);
    BoxCloser boxes;
    SendToTerminal(PlatformServices(), 6000001);
    QApplication::processEvents();
    EXPECT_EQ(terminal.Received(c.matches ? wait : wait / 10).has_value(), c.matches);
    EXPECT_EQ(boxes.seen().size(), c.matches ? 0u : 1u);
  }
}

// Runs a program found on PATH to its end; its exit status, or -1.
int RunToEnd(const std::vector<std::string>& argv);
