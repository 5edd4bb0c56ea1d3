// Saving the table file on Linux: refused writes and a process killed mid-save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "grid/grid_model.h"
#include "tests/support/downloaded_table.h"
#include "tests/support/temp_dir.h"

namespace {

// Only the folder loses its write permission, not the old file, so the refusal shows that a save
// needs to change entries in the folder instead of writing into the old file.
TEST(TableFile, ASaveIntoAReadOnlyFolderKeepsThePreviousFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes to read-only folders anyway";
  TempDir dir;
  const std::string path = dir.File("table");
  ASSERT_TRUE(DownloadedTable(1)->SaveToFile(path));
  const std::string old_bytes = ReadFileBytes(path);
  ::chmod(dir.path().c_str(), 0500);
  EXPECT_FALSE(DownloadedTable(3)->SaveToFile(path));
  ::chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(ReadFileBytes(path), old_bytes);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no temporary left
}

TEST(TableFile, ProcessKilledDuringSavesLeavesAWholeFile) {
  TempDir dir;
  const std::string path = dir.File("table");
  auto small = DownloadedTable(1);
  auto large = DownloadedTable(3000);
  ASSERT_TRUE(small->SaveToFile(path));
  const std::string small_bytes = ReadFileBytes(path), large_bytes = EncodeTableFile(*large);
  for (int round = 0; round < 5; ++round) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child never leaves this loop, so it cannot run the rest of the test as a second copy;
      // only the SIGKILL ends it.
      for (;;) {
        large->SaveToFile(path);
        small->SaveToFile(path);
      }
    }
    ::usleep(20000 + 7000 * round);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Read only after waitpid, when no save can still be running. The kills come about 20, 27, 34,
    // 41 and 48 ms after each fork, and each round starts from the file the last one left.
    std::string now = ReadFileBytes(path);
    EXPECT_TRUE(now == small_bytes || now == large_bytes) << "round " << round << ": " << now.size() << " bytes";
    GridModel g;
    EXPECT_TRUE(DecodeTableFile(now, g).ok());
  }
}

}  // namespace
