// Saving and loading the table file on Windows: a file held open by a reader
// that shares reading only, a read-only file and a folder are not replaced,
// each with its reason, a load does not read a file that another program is
// reading, and a save removes what a killed save left.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "grid/grid_model.h"
#include "platform/read_file.h"
#include "platform/win32/wide_text_win32.h"
#include "tests/support/downloaded_table.h"
#include "tests/support/temp_dir.h"

namespace {

size_t EntriesIn(const TempDir& dir) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir.path()), {}));
}

TEST(TableFile, AFileHeldWithoutSharedDeletionIsNotReplaced) {
  TempDir dir;
  const std::string path = dir.File("table");
  ASSERT_TRUE(DownloadedTable(1)->SaveToFile(path));
  const std::string old_bytes = ReadFileBytes(path);
  auto new_table = DownloadedTable(3);
  {
    // A reader that lets others read but not delete or rename the file.
    HANDLE reader = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(new_table->SaveToFile(path));
    CloseHandle(reader);
  }
  EXPECT_EQ(ReadFileBytes(path), old_bytes);
  EXPECT_EQ(EntriesIn(dir), 1u);  // no temporary left
  EXPECT_TRUE(new_table->SaveToFile(path));
  EXPECT_EQ(ReadFileBytes(path), EncodeTableFile(*new_table));
}

TEST(TableFile, ReadOnlyFilesAndFoldersAreNotReplaced) {
  TempDir dir;
  const std::string path = dir.File("table");
  ASSERT_TRUE(DownloadedTable(1)->SaveToFile(path));
  const std::string old_bytes = ReadFileBytes(path);
  ASSERT_TRUE(SetFileAttributesW(WideFromUtf8(path).c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_FALSE(DownloadedTable(3)->SaveToFile(path));
  EXPECT_EQ(ReadFileBytes(path), old_bytes);
  ASSERT_TRUE(SetFileAttributesW(WideFromUtf8(path).c_str(), FILE_ATTRIBUTE_HIDDEN));
  EXPECT_TRUE(DownloadedTable(3)->SaveToFile(path));
  EXPECT_EQ(GetFileAttributesW(WideFromUtf8(path).c_str()) & FILE_ATTRIBUTE_HIDDEN,
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));  // the replaced file's attributes are kept
  ASSERT_TRUE(CreateDirectoryW(WideFromUtf8(dir.File("folder")).c_str(), nullptr));
  EXPECT_FALSE(DownloadedTable(1)->SaveToFile(dir.File("folder")));
  EXPECT_EQ(EntriesIn(dir), 2u);  // no temporary left
}

TEST(TableFile, LoadingSharesWritingButNotReading) {
  TempDir dir;
  const std::string path = dir.File("table");
  ASSERT_TRUE(DownloadedTable(1)->SaveToFile(path));
  // While another program reads it with full sharing, the load's own open
  // (others may write, not read) is refused.
  HANDLE other =
      CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  GridModel grid;
  EXPECT_FALSE(LoadTableFile(grid, path).ok());
  // Other files (an authorities file that several programs read at once) keep
  // admitting readers.
  std::string data;
  EXPECT_TRUE(ReadWholeFile(path, &data));
  CloseHandle(other);
  EXPECT_TRUE(LoadTableFile(grid, path).ok());
}

TEST(TableFile, ASaveRemovesTheTemporaryFilesOfAProcessThatNoLongerRuns) {
  TempDir dir;
  const std::string path = dir.File("table");
  // A process id no process has (ids are multiples of 4), and this process's own.
  const std::string own = std::to_string(GetCurrentProcessId());
  struct Case {
    std::string name;
    bool removed;
  } cases[] = {
      {"table.tmp-4294967293-0", true},  // its process is gone
      {"table.tmp-4294967293-17", true},
      {"table.tmp-" + own + "-99", false},  // a save of this process may still write it
      {"table.tmp-4294967293-0x", false},   // not a name the save gives
      {"other.tmp-4294967293-0", false},    // another target's
  };
  for (const Case& c : cases) WriteFileBytes(dir.File(c.name), "partial");
  ASSERT_TRUE(DownloadedTable(1)->SaveToFile(path));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::filesystem::exists(dir.File(c.name)), !c.removed);
  }
  EXPECT_EQ(EntriesIn(dir), 4u);  // the table and the three files kept
}

TEST(TableFile, AFailedSaveSaysWhy) {
  TempDir dir;
  const std::string path = dir.File("table");
  ASSERT_TRUE(DownloadedTable(1)->SaveToFile(path));
  ASSERT_TRUE(CreateDirectoryW(WideFromUtf8(dir.File("folder")).c_str(), nullptr));
  EXPECT_EQ(DownloadedTable(1)->SaveToFile(dir.File("folder")).reason(), "the path names a folder");
  ASSERT_TRUE(SetFileAttributesW(WideFromUtf8(path).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(DownloadedTable(1)->SaveToFile(path).reason(), "the file is read-only");
  ASSERT_TRUE(SetFileAttributesW(WideFromUtf8(path).c_str(), FILE_ATTRIBUTE_NORMAL));
  HANDLE reader = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_EQ(DownloadedTable(1)->SaveToFile(path).reason(), "another program holds the file");
  CloseHandle(reader);
}

}  // namespace
