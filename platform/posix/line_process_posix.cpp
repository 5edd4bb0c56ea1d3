// LineProcess (platform/posix/line_process_posix.h) over posix_spawn and pipes.
#include "platform/posix/line_process_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace {

// A longer line is not an answer this class is for; the program is taken as broken.
constexpr size_t kLongestLine = 4096;

void ClosePair(int fds[2]) {
  ::close(fds[0]);
  ::close(fds[1]);
}

// Spawns with the pipe ends on 0 and 1, stderr on /dev/null, a process group of
// its own (so that ending it ends whatever it started), no blocked signals and
// SIGPIPE at its default.
bool Spawn(const std::vector<std::string>& argv, int child_in, int child_out, pid_t* pid) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, child_in, 0);
  posix_spawn_file_actions_adddup2(&actions, child_out, 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  int rc = posix_spawnp(pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0;
}

}  // namespace

std::unique_ptr<LineProcess> LineProcess::Start(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return nullptr;
  int to_child[2], from_child[2];
  if (::pipe2(to_child, O_CLOEXEC) != 0) return nullptr;
  if (::pipe2(from_child, O_CLOEXEC) != 0) {
    ClosePair(to_child);
    return nullptr;
  }
  pid_t pid = -1;
  bool started = Spawn(argv, to_child[0], from_child[1], &pid);
  ::close(to_child[0]);
  ::close(from_child[1]);
  if (!started) {
    ::close(to_child[1]);
    ::close(from_child[0]);
    return nullptr;
  }
  ::fcntl(to_child[1], F_SETFL, O_NONBLOCK);
  return std::unique_ptr<LineProcess>(new LineProcess(pid, to_child[1], from_child[0]));
}

LineProcess::~LineProcess() {
  ::close(to_child_);
  ::close(from_child_);
  if (reaped_) return;
  ::kill(-pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

bool LineProcess::Running() {
  if (!reaped_ && ::waitpid(pid_, nullptr, WNOHANG) == pid_) reaped_ = true;
  return !reaped_;
}

bool LineProcess::WriteLine(std::string_view line) {
  std::string text(line);
  text += '\n';
  // Hold SIGPIPE back for this thread while writing, and take it back if the
  // write raised it, rather than change what the whole program does with it.
  sigset_t pipe_signal, previous;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(to_child_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (done < text.size() && errno == EPIPE) {
    timespec no_wait{};
    sigtimedwait(&pipe_signal, nullptr, &no_wait);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return done == text.size();
}

std::optional<std::string> LineProcess::ReadLine(std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    size_t newline = buffer_.find('\n');
    if (newline != std::string::npos) {
      std::string line = buffer_.substr(0, newline);
      buffer_.erase(0, newline + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    if (buffer_.size() > kLongestLine) return std::nullopt;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd ready{from_child_, POLLIN, 0};
    int rc = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) return std::nullopt;
    char chunk[256];
    ssize_t n = ::read(from_child_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}
