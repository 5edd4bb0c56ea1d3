// The POSIX atomic save closes the files it replaces on a thread of its own:
// they must still be closed, never pile up (in number or in bytes), and a
// forked child's saves must not depend on that thread.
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
  // At most 128 replaced files, and at most 64 MiB of them, wait to be closed.
  struct Case {
    size_t file_bytes;
    int saves;
    size_t most_waiting;
  } cases[] = {
      {200000, 200, 128},
      {3 << 20, 40, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file_bytes);
    TempDir dir;
    const std::string path = dir.File("table");
    ASSERT_TRUE(ReplaceFileAtomically(path, "first"));  // a new file: nothing replaced, nothing held
    const size_t before = OpenFiles();
    const std::string bytes(c.file_bytes, 'x');
    size_t most = before;
    for (int i = 0; i < c.saves; ++i) {
      ASSERT_TRUE(ReplaceFileAtomically(path, bytes + std::to_string(i)));
      most = std::max(most, OpenFiles());
    }
    EXPECT_LE(most, before + c.most_waiting);
    for (int wait = 0; wait < 1000 && OpenFiles() > before; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(OpenFiles(), before);
    EXPECT_EQ(ReadFileBytes(path), bytes + std::to_string(c.saves - 1));
  }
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
