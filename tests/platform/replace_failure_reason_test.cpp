// Why an atomic replace failed, in the words the board's box shows, and the
// kind of failure, the same on both builds; the file that was there stays as it was.
#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
