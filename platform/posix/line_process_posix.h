// A program started with pipes on its standard input and output, in a process
// group of its own, and spoken to one line at a time. It is killed and reaped
// when the object goes. For one thread.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LineProcess {
 public:
  // Starts argv[0] (looked up on PATH when it holds no slash) with the board's
  // environment and standard error sent to /dev/null; nullptr when it cannot start.
  static std::unique_ptr<LineProcess> Start(const std::vector<std::string>& argv);
  ~LineProcess();
  LineProcess(const LineProcess&) = delete;
  LineProcess& operator=(const LineProcess&) = delete;

  // False once the program has ended.
  bool Running();
  // Writes the line and a newline without blocking; false when the program no
  // longer reads (a closed pipe never raises SIGPIPE here).
  bool WriteLine(std::string_view line);
  // The next line, without its newline or a "\r" before it; nullopt when none
  // is complete by `deadline` or the output ended.
  std::optional<std::string> ReadLine(std::chrono::steady_clock::time_point deadline);

 private:
  LineProcess(pid_t pid, int to_child, int from_child) : pid_(pid), to_child_(to_child), from_child_(from_child) {}

  pid_t pid_;
  int to_child_;
  int from_child_;
  bool reaped_ = false;
  std::string buffer_;
};
