// A program started for a test, with its standard output read line by line;
// it is killed when the object goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class ChildProcess {
 public:
  // `env` entries ("NAME=value") are added to the test's own environment.
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
               const std::string& cwd = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line of output, or nullopt when none comes within `timeout`.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits for the program to end; its exit status, or nullopt on time-out.
  std::optional<int> Wait(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  void Kill(int signal = 9);
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
  bool reaped_ = false;
};

// The folder of the built programs, and of the sources.
std::string BinaryPath(const std::string& program);
std::string SourcePath(const std::string& relative);
