// The board's --version and --help, from a copy of the real program in a
// folder of its own and with no display: they print and exit, no window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(BoardCommandLine, VersionAndHelpPrintAndExitWithoutADisplay) {
  TempDir dir;
  std::filesystem::copy_file(BinaryPath("limitup-board"), dir.File("limitup-board"));
  struct Case {
    const char* option;
    std::vector<std::string> lines;  // among what it prints
  };
  const Case cases[] = {
      {"--version", {"limitup-board " LIMITUP_VERSION}},
      // A folder the user may write keeps the table beside the program.
      {"--help", {"usage: limitup-board [--help | --version]", "  " + dir.File("涨停原因.txt")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    // An entry without "=" removes the variable.
    ChildProcess board({dir.File("limitup-board"), c.option}, {"DISPLAY", "WAYLAND_DISPLAY", "LIMITUP_POOL_HOST"});
    std::vector<std::string> printed;
    while (std::optional<std::string> line = board.ReadLine()) printed.push_back(*line);
    EXPECT_EQ(board.Wait(), 0);
    for (const std::string& line : c.lines) {
      EXPECT_NE(std::find(printed.begin(), printed.end(), line), printed.end()) << line;
    }
  }
}

}  // namespace
