// Why an atomic replace failed, in the system's words, as the board's box
// shows it: each refused or failed replace leaves errno saying why.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <filesystem>

#include "platform/atomic_file.h"
#include "platform/system_error.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(ReplaceFailureReason, EachFailureSaysWhy) {
  std::setlocale(LC_MESSAGES, "C.UTF-8");
  TempDir dir;
  std::filesystem::create_directory(dir.File("folder"));
  ::mkfifo(dir.File("fifo").c_str(), 0644);
  dir.Write("table", "kept");
  const WriteFault full_disk{3};
  struct Case {
    const char* name;
    std::string path;
    const WriteFault* fault;
    const char* reason;
  } cases[] = {
      {"a full disk", dir.File("table"), &full_disk, "No space left on device"},
      {"a folder", dir.File("folder"), nullptr, "Is a directory"},
      {"a FIFO", dir.File("fifo"), nullptr, "Invalid argument"},
      {"a missing folder", dir.File("missing/table"), nullptr, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errno = 0;
    const bool replaced = ReplaceFileAtomically(c.path, "new bytes", c.fault);
    const std::string reason = LastSystemErrorText();
    EXPECT_FALSE(replaced);
    EXPECT_EQ(reason, c.reason);
  }
  EXPECT_EQ(dir.Read("table"), "kept");
}

}  // namespace
