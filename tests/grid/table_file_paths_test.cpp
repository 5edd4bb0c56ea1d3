// Table files at paths that are not plain files (folders, FIFOs, devices,
// symbolic links) and files the user may not write: loads and saves refuse at
// once and keep what is there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/board_table.h"
#include "grid/table_file.h"
#include "platform/encoding.h"
#include "tests/support/temp_dir.h"

namespace {

std::shared_ptr<GridModel> TableWithOneStock() {
  auto t = MakeBoardTable();
  WriteTableHeader(*t);
  t->InsertRow();
  t->SetCellData(5, 1, kDataText, Text("600519"));
  return t;
}

// Paths where a table file or a picture could be named but no regular file is.
struct NotAFile {
  const char* name;
  std::string path;
};

std::vector<NotAFile> PathsThatAreNotFiles(const TempDir& dir) {
  std::filesystem::create_directory(dir.File("涨停原因.txt"));
  ::mkfifo(dir.File("fifo").c_str(), 0600);  // nobody ever opens its writing end
  std::filesystem::create_directory_symlink(dir.File("涨停原因.txt"), dir.File("link-to-folder"));
  return {{"folder", dir.File("涨停原因.txt")},
          {"FIFO without a writer", dir.File("fifo")},
          {"endless device", "/dev/zero"},
          {"empty device", "/dev/null"},
          {"link to a folder", dir.File("link-to-folder")}};
}

TEST(TableFilePaths, LoadOfAFolderFifoOrDeviceIsRefusedAtOnce) {
  TempDir dir;
  ::alarm(20);  // a read that blocks or never ends fails the test instead of hanging it
  for (const NotAFile& c : PathsThatAreNotFiles(dir)) {
    SCOPED_TRACE(c.name);
    auto table = TableWithOneStock();
    table->SetFocusCell(5, 1);
    const std::string before = EncodeTableFile(*table);
    TableLoadResult result = LoadTableFile(*table, Utf8ToGbk(c.path));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.grid_changed);
    EXPECT_EQ(result.error, "not a regular file");
    EXPECT_FALSE(table->LoadFromFile(Utf8ToGbk(c.path)));
    EXPECT_EQ(EncodeTableFile(*table), before);
    EXPECT_EQ(table->GetCursorRow(), 5);
  }
  ::alarm(0);
}

TEST(TableFilePaths, PictureFromAFolderFifoOrDeviceIsRefusedAtOnce) {
  TempDir dir;
  const Bytes bitmap = "BM" + std::string(60, '\0');
  dir.Write("picture.bmp", bitmap);
  ::alarm(20);
  auto table = TableWithOneStock();
  table->column_types().push_back({7, kColumnPicture, {}, {}, 202, 0, {}});
  for (const NotAFile& c : PathsThatAreNotFiles(dir)) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(table->SetCellData(5, 7, kDataPicture, Utf8ToGbk(c.path)));
    EXPECT_TRUE(table->CellAt(5, 7).picture.empty());
  }
  ::alarm(0);
  EXPECT_TRUE(table->SetCellData(5, 7, kDataPicture, Utf8ToGbk(dir.File("picture.bmp"))));
  EXPECT_EQ(table->CellAt(5, 7).picture, bitmap);
}

TEST(TableFilePaths, LoadFollowsASymbolicLinkToATableFile) {
  TempDir dir;
  ASSERT_TRUE(SaveTableFile(*TableWithOneStock(), dir.File("target")));
  std::filesystem::create_symlink("target", dir.File("link"));
  GridModel loaded;
  ASSERT_TRUE(LoadTableFile(loaded, dir.File("link")).ok);
  EXPECT_EQ(loaded.CellAt(5, 1).text, "600519");
}

}  // namespace
