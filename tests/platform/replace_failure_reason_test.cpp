// Why an atomic replace failed, in the words the board's box shows, and the
// kind of failure, the same on both builds; the file that was there stays as it was.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

#include "platform/atomic_file.h"
#include "tests/support/full_disk_writer.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(ReplaceFailureReason, EachFailureSaysWhyAndKeepsTheFile) {
  TempDir dir;
  std::filesystem::create_directory(std::filesystem::u8path(dir.File("folder")));
  dir.Write("table", "kept");
  const FullDiskWriter full_disk(3);
  struct Case {
    const char* name;
    std::string path;
    const FileWriter& writer;
    const char* reason;
    Status::Code code;
  } cases[] = {
      {"a full disk", dir.File("table"), full_disk, "the disk is full", Status::Code::kNoSpace},
      {"a folder", dir.File("folder"), SystemFileWriter(), "the path names a folder", Status::Code::kNotAFile},
      {"a missing folder", dir.File("missing/table"), SystemFileWriter(), "the folder does not exist",
       Status::Code::kNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Status outcome = ReplaceFileAtomically(c.path, "new bytes", c.writer);
    EXPECT_FALSE(outcome);
    EXPECT_EQ(outcome.reason(), c.reason);
    EXPECT_EQ(outcome.code(), c.code);
    EXPECT_EQ(outcome.subject(), c.path);  // the path as given, for the box to name
  }
  EXPECT_EQ(dir.Read("table"), "kept");
}

// Two writers replacing one file at once, as two boards in one folder do:
// every replace that meets the other's succeeds, and a reader between them
// sees one writer's version whole.
TEST(ReplaceFailureReason, ReplacesOfOneFileAtOnceAllSucceed) {
  TempDir dir;
  const std::string path = dir.File("table");
  constexpr int kReplaces = 200;
  const std::string versions[] = {std::string(40000, 'a'), std::string(30000, 'b')};
  std::atomic<bool> go{false};
  std::vector<std::map<std::string, int>> failures(2);
  std::vector<std::thread> writers;
  for (int w = 0; w < 2; ++w) {
    writers.emplace_back([&, w] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kReplaces; ++i) {
        if (const Status s = ReplaceFileAtomically(path, versions[w]); !s) ++failures[w][s.reason()];
      }
    });
  }
  go = true;
  int torn = 0;
  for (int i = 0; i < 100; ++i) {
    const std::string seen = ReadFileBytes(path);
    if (!seen.empty() && seen != versions[0] && seen != versions[1]) ++torn;
  }
  for (std::thread& writer : writers) writer.join();
  for (int w = 0; w < 2; ++w) {
    for (const auto& [reason, count] : failures[w]) ADD_FAILURE() << "writer " << w << ": " << count << " x " << reason;
  }
  EXPECT_EQ(torn, 0);
  const std::string last = dir.Read("table");
  EXPECT_TRUE(last == versions[0] || last == versions[1]);
}

}  // namespace
