/*
 * Runs one xdotool command as a child process, waiting up to 20 seconds for its first line;
 * without one the result is empty.
 */
#include "tests/support/xdotool.h"

#include "tests/support/child_process.h"

std::string Xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"/usr/bin/xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess tool(argv);
  std::string out = tool.ReadLine(std::chrono::seconds(20)).value_or("");
  tool.Wait(std::chrono::seconds(20));
  return out;
}
