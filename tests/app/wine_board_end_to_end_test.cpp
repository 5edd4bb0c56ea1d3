// The real limitup-board, copied alone into an empty folder, and the Win32
// terminal stand-in under Wine (WINEPREFIX), driven with real double-clicks.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "app/board_table.h"
#include "platform/encoding.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terminal_standins.h"
#include "tests/support/xdotool.h"

namespace {

using namespace std::chrono_literals;

// Two rows with different stock codes are saved as the table file before the board starts; a
// button click loads them, and each double-click must then reach the terminal as one message.
TEST(WineBoardEndToEnd, RealDoubleClicksReachTheTerminalUnderWine) {
  if (!getenv("WINEPREFIX")) GTEST_SKIP() << "needs WINEPREFIX, a throwaway prefix (scripts/test makes one)";
  TempDir dir;
  std::filesystem::copy_file(BinaryPath("limitup-board"), dir.File("limitup-board"));
  auto table = MakeBoardTable();
  WriteTableHeader(*table);
  table->SetCellData(1, 1, kDataText, Text("600519"));
  table->SetCellData(2, 1, kDataText, Text("000001"));
  ASSERT_TRUE(table->SaveToFile(Utf8ToGbk(dir.File("涨停原因.txt"))));

  WineTerminal terminal;
  ChildProcess board({dir.File("limitup-board")}, {"XDG_CACHE_HOME=" + dir.File("cache"), "LC_ALL=C.UTF-8"});
  // --sync makes xdotool wait until the board's window exists, so the clicks below have a target.
  const std::string window = Xdotool({"search", "--sync", "--onlyvisible", "--pid", std::to_string(board.pid())});
  ASSERT_FALSE(window.empty());
  auto click = [&](int x, int y, int repeat) {
    Xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "--repeat",
             std::to_string(repeat), "--delay", "80", "1"});
  };
  click(572, 28, 1);  // 按钮2 reopens the table file
  // xdotool returns once the click is sent, not once the board has reloaded the table.
  std::this_thread::sleep_for(300ms);
  // 60 + 35 and 24 + 12 are the middle of cell (1, 1) inside the grid, whose rows are 24 pixels
  // high; 8 and 56 + 2 shift it into the window, giving (103, 94).
  const int code_column = 8 + 60 + 35, first_row = 56 + 2 + 24 + 12;
  click(code_column, first_row, 2);
  EXPECT_EQ(terminal.Received(), "7600519 1 1");
  click(20, 300, 1);  // away from the editor the double-click opened
  click(code_column, first_row + 24, 2);
  EXPECT_EQ(terminal.Received(), "6000001 1 1");
  // XDG_CACHE_HOME points into the temporary folder, so the bridge is found there, and it must
  // match the built one byte for byte.
  EXPECT_EQ(ReadFileBytes(dir.File("cache/limitup-board/terminal-bridge.exe")),
            ReadFileBytes(BinaryPath("terminal-bridge.exe")));
}

}  // namespace
