// The POSIX atomic save closes the files it replaces on a thread of its own:
// they must still be closed, never pile up, and a forked child's saves must not
// depend on that thread.
#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/temp_dir.h"

namespace {

size_t OpenFiles() {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

TEST(AtomicFile, ReplacedFilesAreClosedAndNeverPileUp) {
  TempDir dir;
  const std::string path = dir.File("table");
  ASSERT_TRUE(ReplaceFileAtomically(path, "first"));  // a new file: nothing replaced, nothing held
  const size_t before = OpenFiles();
  const std::string bytes(200000, 'x');
  size_t most = before;
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(ReplaceFileAtomically(path, bytes + std::to_string(i)));
    most = std::max(most, OpenFiles());
  }
  EXPECT_LE(most, before + 16);
  for (int wait = 0; wait < 500 && OpenFiles() > before; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(OpenFiles(), before);
  EXPECT_EQ(ReadFileBytes(path), bytes + "199");
}

TEST(AtomicFile, AForkedChildSavesWithoutTheClosingThread) {
  TempDir dir;
  const std::string path = dir.File("table");
  ASSERT_TRUE(ReplaceFileAtomically(path, "parent"));
  ASSERT_TRUE(ReplaceFileAtomically(path, "parent again"));
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(20);  // a child stuck on the parent's thread ends instead of hanging the test
    const size_t before = OpenFiles();
    bool saved = true;
    for (int i = 0; i < 100; ++i) saved = ReplaceFileAtomically(path, "child " + std::to_string(i)) && saved;
    // Nothing in the child closes what it hands on: it must close at once.
    ::_exit(!saved ? 1 : OpenFiles() != before ? 2 : 0);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFileBytes(path), "child 99");
}

}  // namespace
