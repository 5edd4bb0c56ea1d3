#include "tests/support/terminal_standins.h"

#include <QApplication>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Has env look the program up on PATH, so a bare name such as "wine" will do.
std::vector<std::string> OnPath(const std::vector<std::string>& argv) {
  std::vector<std::string> full{"/usr/bin/env"};
  full.insert(full.end(), argv.begin(), argv.end());
  return full;
}

}  // namespace

BoxCloser::BoxCloser() {
  // A timer still fires inside the event loop of a modal box, where the code that opened the box
  // is stuck until it closes.
  timer_.setInterval(20);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      // Closing hides the box, so the visibility check keeps a later tick from recording it twice.
      if (box && box->isVisible()) {
        seen_.push_back((box->windowTitle() + "|" + box->text()).toStdString());
        icons_.push_back(box->icon());
        box->done(QMessageBox::Ok);
      }
    }
  });
  timer_.start();
}

X11Terminal::X11Terminal(const std::vector<std::string>& args) {
  std::vector<std::string> argv{BinaryPath("terminal-standin")};
  argv.insert(argv.end(), args.begin(), args.end());
  process_ = std::make_unique<ChildProcess>(argv);
  auto ready = process_->ReadLine(20s);
  if (!ready) throw std::runtime_error("terminal-standin did not start");
  // Skips six characters: "ready 123" gives window 123.
  window_ = std::stoull(ready->substr(6));
  // Waits about four seconds at most, then returns even if the window is still not listed;
  // Listed() tells.
  for (int i = 0; i < 200 && !Listed(); ++i) std::this_thread::sleep_for(20ms);
}

bool X11Terminal::Listed() const {
  for (WindowHandle w : EnumTopLevelWindows()) {
    if (w == window_) return true;
  }
  return false;
}

std::optional<std::string> X11Terminal::Received(std::chrono::milliseconds wait) { return process_->ReadLine(wait); }

WineTerminal::WineTerminal(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"wine", BinaryPath("terminal-standin-win32.exe")};
  argv.insert(argv.end(), args.begin(), args.end());
  process_ = std::make_unique<ChildProcess>(OnPath(argv), std::vector<std::string>{"LC_ALL=C.UTF-8", "WINEDEBUG=-all"});
  // The first program of a session also starts Wine's own services.
  auto ready = process_->ReadLine(60s);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  if (!ready || ready->rfind("ready ", 0) != 0) throw std::runtime_error("terminal-standin-win32.exe did not start");
  ansi_code_page_ = std::stoi(ready->substr(6));
}

std::optional<std::string> WineTerminal::Received(std::chrono::milliseconds wait) { return process_->ReadLine(wait); }

int RunToEnd(const std::vector<std::string>& argv) {
  ChildProcess program(OnPath(argv));
  return program.Wait(60s).value_or(-1);
}
