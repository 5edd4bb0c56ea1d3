// CloseWindowsOnQuitSignals (app/quit_signals_posix.h): POSIX signals reach Qt's event loop through a socket pair.
#include "app/quit_signals_posix.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>

namespace {

// The handler's end of a socket pair; the event loop reads the other end.
int signal_writer = -1;

void OnQuitSignal(int) {
  const char byte = 1;
  // Nothing else is safe in a signal handler; a full socket already has a byte waiting.
  [[maybe_unused]] ssize_t written = ::write(signal_writer, &byte, 1);
}

}  // namespace

void CloseWindowsOnQuitSignals() {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) return;
  signal_writer = ends[0];
  auto* notifier = new QSocketNotifier(ends[1], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, [reader = ends[1]] {
    char bytes[16];
    while (::read(reader, bytes, sizeof bytes) > 0) {
    }
    QApplication::closeAllWindows();
  });
  struct sigaction action {};
  action.sa_handler = &OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}
