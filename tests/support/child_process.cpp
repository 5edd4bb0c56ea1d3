/*
 * Runs a program in a forked child and hands its standard output to the test through a pipe.
 * ReadLine gathers output in buffer_ and cuts lines from it. Wait and Kill both collect the ended
 * process and share reaped_, so that it is collected only once.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                           const std::string& cwd) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // The child leads its own process group, so that Kill also reaches programs it starts. A failure
  // leaves through _exit, which skips the exit handlers copied from the test.
  if (pid_ == 0) {
    ::dup2(pipe_fds[1], 1);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    ::setpgid(0, 0);
    // putenv keeps the pointer, which is enough because `env` lives until execv copies the
    // environment.
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  // With the parent's write end closed, the pipe can report end of file once the program's side is
  // closed.
  out_ = pipe_fds[0];
}

ChildProcess::~ChildProcess() {
  Kill();
  if (out_ >= 0) ::close(out_);
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Looked at before polling, since one read may bring several lines.
    size_t newline = buffer_.find('\n');
    if (newline != std::string::npos) {
      std::string line = buffer_.substr(0, newline);
      buffer_.erase(0, newline + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{out_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    char buf[4096];
    ssize_t n = ::read(out_, buf, sizeof buf);
    if (n <= 0) return std::nullopt;
    buffer_.append(buf, static_cast<size_t>(n));
  }
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      reaped_ = true;
      // Death by a signal is told as 128 plus its number: signal 9 gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

void ChildProcess::Kill(int signal) {
  // A collected pid may already belong to another process.
  if (pid_ <= 0 || reaped_) return;
  ::kill(-pid_, signal);
  ::kill(pid_, signal);
  // The wait blocks until the program ends, so the signal has to be one that ends it.
  int status = 0;
  ::waitpid(pid_, &status, 0);
  reaped_ = true;
}

std::string BinaryPath(const std::string& program) { return std::string(LIMITUP_BIN_DIR) + "/" + program; }
std::string SourcePath(const std::string& relative) { return std::string(LIMITUP_SOURCE_DIR) + "/" + relative; }
