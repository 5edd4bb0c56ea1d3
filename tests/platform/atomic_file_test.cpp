// The POSIX atomic save closes the files it replaces on a thread of its own:
// they must still be closed, never pile up (in number or in bytes), and a
// forked child's saves must not depend on that thread. New files take the
// file-creation mask's mode, what killed saves left is removed, and a failure
// says why.
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/full_disk_writer.h"
#include "tests/support/temp_dir.h"

namespace {

size_t OpenFiles() {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

TEST(AtomicFile, ReplacedFilesAreClosedAndNeverPileUp) {
  // At most 128 replaced files, and at most 64 MiB of them, wait to be closed,
  // besides the one the closing thread is closing.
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
    EXPECT_LE(most, before + c.most_waiting + 1);
    // Up to two minutes: a busy machine's closing thread may take many seconds.
    for (int wait = 0; wait < 12000 && OpenFiles() > before; ++wait) {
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

// Restores the process's file-creation mask when it goes.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }

 private:
  mode_t old_;
};

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(AtomicFile, ANewFileTakesTheUmasksModeAndAReplacedOneKeepsItsOwn) {
  struct Case {
    mode_t umask;
    mode_t existing;  // 0: no file before the save
    mode_t expected;
  } cases[] = {
      {022, 0, 0644}, {077, 0, 0600}, {002, 0, 0664}, {0, 0, 0666}, {077, 0640, 0640}, {022, 0604, 0604},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << "umask " << c.umask << ", existing " << c.existing);
    TempDir dir;
    const std::string path = dir.File("table");
    if (c.existing) {
      WriteFileBytes(path, "old");
      ASSERT_EQ(::chmod(path.c_str(), c.existing), 0);
    }
    ScopedUmask mask(c.umask);
    ASSERT_TRUE(ReplaceFileAtomically(path, "new"));
    EXPECT_EQ(ModeOf(path), c.expected);
    EXPECT_EQ(ReadFileBytes(path), "new");
  }
}

TEST(AtomicFile, ASaveRemovesTheTemporaryFilesAKilledSaveLeftBesideItsTarget) {
  TempDir dir;
  const std::string path = dir.File("table");
  struct Case {
    const char* name;
    bool removed;
  } cases[] = {
      {"table.tmp-Ab12Cd", true},    // left by a save that was killed
      {"table.tmp-zzzzzz", true},    //
      {"table.tmp-Live01", false},   // held by a save still writing (its lock below)
      {"table.tmp-Ab12Cde", false},  // not a name the save gives
      {"other.tmp-Ab12Cd", false},   // another target's
      {"table.tmp-Dir123", false},   // a folder
  };
  for (const Case& c : cases) {
    if (std::string(c.name) == "table.tmp-Dir123") {
      std::filesystem::create_directory(dir.File(c.name));
    } else {
      WriteFileBytes(dir.File(c.name), "partial");
    }
  }
  const int live = ::open(dir.File("table.tmp-Live01").c_str(), O_RDONLY);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  ASSERT_TRUE(ReplaceFileAtomically(path, "table"));
  ::close(live);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::filesystem::exists(dir.File(c.name)), !c.removed);
  }
  EXPECT_EQ(ReadFileBytes(path), "table");
  // What the save leaves beside the target: the target alone, no file of its own.
  size_t temporaries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("table.tmp-", 0) == 0 && name.size() == 16 && name != "table.tmp-Live01" &&
        name != "table.tmp-Dir123") {
      ++temporaries;
    }
  }
  EXPECT_EQ(temporaries, 0u);
}

TEST(AtomicFile, AFailedReplaceSaysWhy) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("folder"));
  ::mkfifo(dir.File("fifo").c_str(), 0600);
  struct Case {
    std::string path;
    const char* reason;
  } cases[] = {
      {dir.File("folder"), "the path names a folder"},
      {dir.File("fifo"), "the path names no regular file"},
      {dir.File("missing/table"), "the folder does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Status outcome = ReplaceFileAtomically(c.path, "bytes");
    EXPECT_FALSE(outcome);
    EXPECT_EQ(outcome.reason(), c.reason);
  }
}

TEST(AtomicFile, PiecesAreWrittenOneAfterAnotherWhateverTheirNumberAndSize) {
  TempDir dir;
  const std::string path = dir.File("table");
  // More pieces than one gather write takes, empty ones among them, and a large one.
  std::vector<std::string> owned;
  for (int i = 0; i < 5000; ++i) owned.push_back(i % 7 == 0 ? std::string() : std::to_string(i) + ",");
  owned.push_back(std::string(3 << 20, 'x'));
  std::vector<std::string_view> pieces(owned.begin(), owned.end());
  std::string whole;
  for (const std::string& piece : owned) whole += piece;
  ASSERT_TRUE(ReplaceFileAtomically(path, pieces));
  EXPECT_EQ(ReadFileBytes(path), whole);
  // A write that fails part way, as a full disk makes it, replaces nothing.
  const FullDiskWriter full_disk(whole.size() / 2);
  Status failed = ReplaceFileAtomically(path, std::span<const std::string_view>(pieces).subspan(1), full_disk);
  EXPECT_EQ(failed.reason(), "the disk is full");
  EXPECT_EQ(ReadFileBytes(path), whole);
}

}  // namespace
