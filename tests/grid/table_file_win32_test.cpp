// Saving the table file on Windows: a save that cannot complete leaves the old
// file whole and no temporary beside it; a file held open by a reader that
// shares reading only cannot be replaced and stays as it was.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "grid/table_file.h"
#include "platform/wide_text_win32.h"
#include "tests/support/downloaded_table.h"
#include "tests/support/temp_dir.h"

namespace {

size_t EntriesIn(const TempDir& dir) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir.path()), {}));
}

TEST(TableFile, FailedSavesKeepThePreviousFile) {
  TempDir dir;
  const std::string path = dir.File("table");
  auto old_table = DownloadedTable(1);
  ASSERT_TRUE(SaveTableFile(*old_table, path));
  const std::string old_bytes = ReadFileBytes(path);
  auto new_table = DownloadedTable(3);

  for (size_t fail_after : {size_t{0}, size_t{100}, old_bytes.size() + 10}) {
    SCOPED_TRACE(fail_after);
    WriteFault fault{fail_after};
    EXPECT_FALSE(SaveTableFile(*new_table, path, &fault));
    EXPECT_EQ(ReadFileBytes(path), old_bytes);
  }
  {
    // A reader that lets others read but not delete or rename the file.
    HANDLE reader = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(SaveTableFile(*new_table, path));
    CloseHandle(reader);
  }
  EXPECT_EQ(ReadFileBytes(path), old_bytes);
  EXPECT_EQ(EntriesIn(dir), 1u);  // no temporary left
  EXPECT_TRUE(SaveTableFile(*new_table, path));
  EXPECT_EQ(ReadFileBytes(path), EncodeTableFile(*new_table));
}

TEST(TableFile, LoadingSharesWritingButNotReading) {
  TempDir dir;
  const std::string path = dir.File("table");
  ASSERT_TRUE(SaveTableFile(*DownloadedTable(1), path));
  // While another program reads it with full sharing, the load's own open
  // (others may write, not read) is refused.
  HANDLE other =
      CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  GridModel grid;
  EXPECT_FALSE(LoadTableFile(grid, path).ok);
  CloseHandle(other);
  EXPECT_TRUE(LoadTableFile(grid, path).ok);
}

}  // namespace
