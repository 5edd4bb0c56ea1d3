// Table files at paths that are not plain files (folders, FIFOs, devices,
// symbolic links) and files the user may not write: loads and saves refuse at
// once and keep what is there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "app/board_table.h"
#include "grid/grid_model.h"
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
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.grid_changed);
    EXPECT_EQ(result.status.reason(), "not a regular file");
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
  ASSERT_TRUE(TableWithOneStock()->SaveToFile(dir.File("target")));
  std::filesystem::create_symlink("target", dir.File("link"));
  GridModel loaded;
  ASSERT_TRUE(LoadTableFile(loaded, dir.File("link")).ok());
  EXPECT_EQ(loaded.CellAt(5, 1).text, "600519");
}

// Saves `table` at `path` (in the filesystem's encoding) as a user who is not
// root, since root may write files whatever their permissions: when the tests
// run as root, the save runs in a child process that has become "nobody".
bool SaveAsOrdinaryUser(GridModel& table, const std::string& path) {
  if (::geteuid() != 0) return static_cast<bool>(table.SaveToFile(Utf8ToGbk(path)));
  pid_t child = ::fork();
  if (child == 0) {
    bool saved = ::setgid(65534) == 0 && ::setuid(65534) == 0 && table.SaveToFile(Utf8ToGbk(path));
    ::_exit(saved ? 0 : 1);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

size_t FilesIn(const std::string& folder) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(TableFilePaths, SaveThroughASymbolicLinkReplacesItsTargetAndKeepsTheLink) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("elsewhere"));
  const std::string old_bytes = EncodeTableFile(*MakeBoardTable());
  dir.Write("target", old_bytes);
  dir.Write("elsewhere/target", old_bytes);
  std::filesystem::create_symlink("target", dir.File("relative"));
  std::filesystem::create_symlink(dir.File("elsewhere/target"), dir.File("absolute"));
  std::filesystem::create_symlink("relative", dir.File("chain"));
  std::filesystem::create_symlink("elsewhere/not-yet", dir.File("dangling"));
  struct Case {
    const char* link;
    const char* target;
  } cases[] = {
      {"relative", "target"}, {"absolute", "elsewhere/target"}, {"chain", "target"}, {"dangling", "elsewhere/not-yet"}};
  auto table = TableWithOneStock();
  const std::string new_bytes = EncodeTableFile(*table);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    dir.Write("target", old_bytes);
    dir.Write("elsewhere/target", old_bytes);
    const std::string link_text = std::filesystem::read_symlink(dir.File(c.link)).string();
    ASSERT_TRUE(table->SaveToFile(Utf8ToGbk(dir.File(c.link))));
    ASSERT_TRUE(std::filesystem::is_symlink(dir.File(c.link)));
    EXPECT_EQ(std::filesystem::read_symlink(dir.File(c.link)).string(), link_text);
    EXPECT_EQ(dir.Read(c.target), new_bytes);
    EXPECT_EQ(dir.Read(c.link), new_bytes);
  }
  EXPECT_EQ(FilesIn(dir.path()), 6u);  // no temporary left beside the links
  EXPECT_EQ(FilesIn(dir.File("elsewhere")), 2u);
}

TEST(TableFilePaths, SaveRefusesWhatItCannotReplaceAndKeepsIt) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0777);  // only the file's own permission stands in the way
  const std::string old_bytes = EncodeTableFile(*MakeBoardTable());
  dir.Write("read-only", old_bytes);
  ::chmod(dir.File("read-only").c_str(), 0444);
  std::filesystem::create_symlink("read-only", dir.File("link-to-read-only"));
  std::filesystem::create_symlink("loop", dir.File("loop"));
  auto table = TableWithOneStock();
  ::alarm(20);
  for (const char* name : {"read-only", "link-to-read-only"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(SaveAsOrdinaryUser(*table, dir.File(name)));
    EXPECT_EQ(dir.Read("read-only"), old_bytes);
    EXPECT_EQ(std::filesystem::status(dir.File("read-only")).permissions(), std::filesystem::perms(0444));
  }
  EXPECT_FALSE(table->SaveToFile(Utf8ToGbk(dir.File("loop"))));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("loop")));
  for (const NotAFile& c : PathsThatAreNotFiles(dir)) {
    SCOPED_TRACE(c.name);
    if (c.path.rfind("/dev/", 0) == 0) continue;  // a faulty save would replace the device
    EXPECT_FALSE(table->SaveToFile(Utf8ToGbk(c.path)));
  }
  ::alarm(0);
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("涨停原因.txt")));
  EXPECT_TRUE(std::filesystem::is_fifo(dir.File("fifo")));
  EXPECT_EQ(FilesIn(dir.path()), 6u);
  EXPECT_TRUE(SaveAsOrdinaryUser(*table, dir.File("new")));  // the folder itself is open to the user
}

}  // namespace
