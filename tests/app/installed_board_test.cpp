// The board as the Debian package installs it, from the package extracted
// into a tree that it may not write (scripts/test mounts it read-only and
// names it in LIMITUP_INSTALLED_ROOT): its table goes to the user's data
// folder, and 打开表格 reads it from there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/board_table.h"
#include "grid/table_file.h"
#include "platform/atomic_file.h"
#include "platform/data_folder.h"
#include "platform/encoding.h"
#include "tests/support/child_process.h"
#include "tests/support/pool_service.h"
#include "tests/support/table_file_wait.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_display.h"
#include "tests/support/xdotool.h"

namespace {

using namespace std::chrono_literals;

TEST(InstalledBoard, KeepsItsTableInTheDataFolderWhenItsOwnFolderIsReadOnly) {
  const char* root = std::getenv("LIMITUP_INSTALLED_ROOT");
  if (!root || !*root) GTEST_SKIP() << "LIMITUP_INSTALLED_ROOT names no extracted package (scripts/test sets it)";
  SKIP_WITHOUT_X_DISPLAY();
  const std::string bin = std::string(root) + "/usr/bin";
  ASSERT_FALSE(MayWriteFolder(Utf8ToGbk(bin))) << bin << " must be read-only for this test";

  TempDir dir;
  std::filesystem::copy_file(SourcePath("tools/pool_service/fixture/pool.json"), dir.File("reply.json"));
  PoolService service(dir.File("reply.json"), dir.File("ca"));
  ChildProcess terminal({BinaryPath("terminal-standin")});
  ASSERT_TRUE(terminal.ReadLine(20s));
  ChildProcess board(
      {bin + "/limitup-board"},
      {"LIMITUP_POOL_HOST=" + service.host(), "LIMITUP_CA_FILE=" + service.ca_file(), "HOME=" + dir.path(),
       "XDG_DATA_HOME=" + dir.File("data"), "TZ=Asia/Shanghai", "LC_ALL=zh_CN.UTF-8"});
  std::string window;
  for (int attempt = 0; attempt < 5 && window.empty(); ++attempt) {
    window = Xdotool({"search", "--sync", "--onlyvisible", "--pid", std::to_string(board.pid())});
  }
  ASSERT_FALSE(window.empty());
  auto click = [&](int x, int y, int repeat = 1) {
    Xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "--repeat",
             std::to_string(repeat), "--delay", "80", "1"});
  };

  click(48, 24);  // 按钮1: the data folder is made on the first save
  const std::string table = dir.File("data/limitup-board/涨停原因.txt");
  ASSERT_TRUE(WaitForTable(table, 85));
  EXPECT_FALSE(std::filesystem::exists(bin + "/涨停原因.txt"));

  auto replaced = MakeBoardTable();
  WriteTableHeader(*replaced);
  replaced->SetCellData(1, 1, kDataText, Text("000858"));
  ASSERT_TRUE(ReplaceFileAtomically(table, EncodeTableFile(*replaced)));
  click(572, 28);  // 打开表格 reads the data folder's table
  std::this_thread::sleep_for(300ms);
  click(8 + 60 + 35, 56 + 2 + 24 + 12, 2);
  EXPECT_EQ(terminal.ReadLine(5s), "6000858");

  click(20, 300);  // away from the editor the double-click opened
  Xdotool({"key", "Escape"});
  EXPECT_EQ(board.Wait(10s), 0);
}

// The board copied alone out of the installed tree finds no download module
// beside it: the first click on 按钮1 says so in a box, nothing is saved, and
// the board runs on until it is closed.
TEST(InstalledBoard, WithoutItsDownloadModuleTellsSoInABox) {
  const char* root = std::getenv("LIMITUP_INSTALLED_ROOT");
  if (!root || !*root) GTEST_SKIP() << "LIMITUP_INSTALLED_ROOT names no extracted package (scripts/test sets it)";
  SKIP_WITHOUT_X_DISPLAY();
  TempDir dir;
  std::filesystem::create_directories(dir.File("bin"));
  std::filesystem::copy_file(std::string(root) + "/usr/bin/limitup-board", dir.File("bin/limitup-board"));
  ChildProcess board({dir.File("bin/limitup-board")}, {"LIMITUP_POOL_HOST=127.0.0.1:1", "HOME=" + dir.path(),
                                                       "XDG_DATA_HOME=" + dir.File("data"), "LC_ALL=zh_CN.UTF-8"});
  std::string window;
  for (int attempt = 0; attempt < 5 && window.empty(); ++attempt) {
    window = Xdotool({"search", "--sync", "--onlyvisible", "--pid", std::to_string(board.pid())});
  }
  ASSERT_FALSE(window.empty());
  Xdotool({"mousemove", "--window", window, "48", "24", "click", "1"});  // 按钮1
  std::string box;
  for (int i = 0; i < 400 && (box = Xdotool({"search", "--onlyvisible", "--name", "^信息：$"})).empty(); ++i) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_FALSE(box.empty());
  EXPECT_FALSE(std::filesystem::exists(dir.File("bin/涨停原因.txt")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("data")));
  Xdotool({"windowfocus", "--sync", box});
  Xdotool({"key", "Return"});
  EXPECT_EQ(board.Wait(300ms), std::nullopt);  // the board runs on
  Xdotool({"windowfocus", "--sync", window});
  Xdotool({"key", "Escape"});
  EXPECT_EQ(board.Wait(10s), 0);
}

}  // namespace
