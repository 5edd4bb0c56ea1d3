// The folder questions behind the table file's place, on real folders: making
// a nested folder, telling what exists, and whether a folder takes new files.
#include "platform/data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/encoding.h"
#include "tests/support/temp_dir.h"

namespace {

std::filesystem::path FsPath(const std::string& utf8) { return std::u8string(utf8.begin(), utf8.end()); }

TEST(DataFolder, MakeFoldersMakesTheMissingParentsAndKeepsWhatIsThere) {
  TempDir dir;
  dir.Write("a file", "x");
  struct Case {
    const char* folder;
    bool made;
  };
  const Case cases[] = {
      {"数据/share/limitup-board", true},  // three levels, none there yet
      {"数据/share", true},                // there already
      {"a file", false},                   // a file in the way stays a file
      {"a file/below", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(MakeFolders(Utf8ToGbk(dir.File(c.folder))).ok(), c.made);
    EXPECT_EQ(std::filesystem::is_directory(FsPath(dir.File(c.folder))), c.made);
  }
  EXPECT_EQ(dir.Read("a file"), "x");
}

// A folder that cannot be made says why, and which folder on the way it was.
TEST(DataFolder, MakeFoldersTellsWhyAFolderCouldNotBeMade) {
  TempDir dir;
  dir.Write("a file", "x");
  struct Case {
    const char* folder;
    const char* failed;  // the folder named in the failure
  };
  const Case cases[] = {
      {"a file", "a file"},
      {"a file/below/more", "a file/below"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const Status made = MakeFolders(Utf8ToGbk(dir.File(c.folder)));
    EXPECT_EQ(made.code(), Status::Code::kNotFound);
    EXPECT_EQ(made.reason(), "the folder does not exist");
    EXPECT_EQ(made.operation(), "make folder");
    EXPECT_EQ(std::filesystem::path(FsPath(made.subject())), std::filesystem::path(FsPath(dir.File(c.failed))));
  }
}

TEST(DataFolder, PathExistsForFilesAndFoldersOnly) {
  TempDir dir;
  dir.Write("涨停原因.txt", "");
  EXPECT_TRUE(PathExists(Utf8ToGbk(dir.File("涨停原因.txt"))));
  EXPECT_TRUE(PathExists(Utf8ToGbk(dir.path())));
  EXPECT_FALSE(PathExists(Utf8ToGbk(dir.File("missing.txt"))));
  EXPECT_FALSE(PathExists(Utf8ToGbk(dir.File("missing/涨停原因.txt"))));
}

TEST(DataFolder, AWritableFolderTakesFilesAndTheTestLeavesNothingBehind) {
  TempDir dir;
  std::filesystem::create_directory(FsPath(dir.File("程序")));
  EXPECT_TRUE(MayWriteFolder(Utf8ToGbk(dir.File("程序"))));
  EXPECT_TRUE(std::filesystem::is_empty(FsPath(dir.File("程序"))));
  EXPECT_FALSE(MayWriteFolder(Utf8ToGbk(dir.File("missing"))));
}

}  // namespace
