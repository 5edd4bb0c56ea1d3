// A click whose saves of the table file fail tells the trader so on Windows,
// where nobody reads stderr: one box naming the file and the reason. The real
// download handler against the test fixture's pool service, with table paths
// the board cannot write, and the box read and closed as another program would.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/board_table.h"
#include "board/pool_download.h"
#include "platform/encoding.h"
#include "platform/win32/wide_text_win32.h"
#include "tests/support/full_disk_writer.h"
#include "tests/support/save_failure_text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_servers.h"
#include "tests/support/win32_desktop.h"

namespace {

// Closes every "信息：" box that opens while it lives and keeps its text (UTF-8).
class BoxCloser {
 public:
  BoxCloser() : thread_([this] { Loop(); }) {}
  ~BoxCloser() { Stop(); }
  const std::vector<std::string>& Stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    return seen_;
  }

 private:
  void Loop() {
    HWND last = nullptr;
    while (!stopping_) {
      HWND box = FindWindowW(L"#32770", L"信息：");
      if (box && box != last && IsWindowVisible(box)) {
        wchar_t text[1024];
        int length = GetWindowTextW(GetDlgItem(box, 0xFFFF), text, 1024);  // the box's static text
        seen_.push_back(Utf8FromWide(std::wstring_view(text, static_cast<size_t>(length))));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        last = box;
      }
      Sleep(20);
    }
  }

  std::atomic<bool> stopping_{false};
  std::vector<std::string> seen_;
  std::thread thread_;
};

class SaveFailureBox : public testing::Test {
 protected:
  void SetUp() override {
    if (std::optional<std::string> reason = NoDesktopReason()) GTEST_SKIP() << *reason;
    TestServer good = FindTestServer("good");
    SetEnvironmentVariableW(L"LIMITUP_CA_FILE", WideFromUtf8(good.ca_file).c_str());
    board_.table = MakeBoardTable();
    WriteTableHeader(*board_.table);
    board_.script_engine = &engine_;
    board_.pool_url = good.Url();
  }
  void TearDown() override { SetEnvironmentVariableW(L"LIMITUP_CA_FILE", nullptr); }

  TempDir dir_;
  ScriptEngine engine_;
  Board board_;
};

TEST_F(SaveFailureBox, OneBoxNamesTheFileAndTheReason) {
  const std::string folder = dir_.File("涨停原因.txt");
  std::filesystem::create_directory(std::filesystem::u8path(folder));
  const std::string held = dir_.File("held/涨停原因.txt");
  std::filesystem::create_directory(std::filesystem::u8path(dir_.File("held")));
  dir_.Write("held/涨停原因.txt", "kept");
  // Another program's handle that shares nothing.
  HANDLE holder = CreateFileW(WideFromUtf8(held).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  // A disk that fills up under the board's own saves: each save gets its first
  // bytes written, then fails; the old file, and its dated copy, are small enough.
  const std::string full = dir_.File("full/涨停原因.txt");
  std::filesystem::create_directory(std::filesystem::u8path(dir_.File("full")));
  dir_.Write("full/涨停原因.txt", "kept");
  const FullDiskWriter full_disk(100);
  struct Case {
    const char* name;
    std::string path;
    const char* reason;
    const char* words;  // the trader's, in the box
    // The file as it stands cannot be read for its dated copy either.
    bool copy_fails;
    const FileWriter* writer = nullptr;  // the system's when not given
  } cases[] = {
      {"the table path is a folder", folder, "the path names a folder", "这个路径不是普通文件（是文件夹或设备）",
       false},
      {"the table file held without sharing", held, "another program holds the file", "文件正被另一个程序占用", true},
      {"a full disk", full, "the disk is full", "磁盘已满", false, &full_disk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    board_.table_path = Utf8ToGbk(c.path);
    board_.table_saves =
        std::make_shared<FileSaveQueue>(FileSaveQueue::kDefaultMaxWaiting, c.writer ? *c.writer : SystemFileWriter());
    BoxCloser boxes;
    testing::internal::CaptureStderr();
    OnFetchClicked(board_);
    const std::string said = testing::internal::GetCapturedStderr();
    const std::vector<std::string> seen = boxes.Stop();
    ASSERT_EQ(board_.table->RowCount(), 85);  // the rows are shown all the same
    // A save that a later one superseded before it began is never tried.
    const int failed = FailedSaveCount(said);
    EXPECT_TRUE(failed >= 1 && failed <= 80) << said;
    std::string text = SaveFailureText(c.path, c.words, c.reason, failed);
    std::string lines = "limitup-board: the table file could not be saved (" + std::to_string(failed) +
                        " of the click's saves failed): " + c.path + ": " + c.reason + "\n";
    if (c.copy_fails) {
      text = CopyFailureText(c.path, c.words, "cannot open the file") + "\n\n" + text;
      lines = "limitup-board: the table file's dated copy could not be kept: " + c.path + ": cannot open the file\n" +
              lines;
    }
    EXPECT_EQ(seen, std::vector<std::string>{text});
    EXPECT_EQ(said, lines);
  }
  CloseHandle(holder);
  EXPECT_EQ(dir_.Read("held/涨停原因.txt"), "kept");
  EXPECT_EQ(dir_.Read("full/涨停原因.txt"), "kept");
  board_.table_saves = std::make_shared<FileSaveQueue>();  // the system's writer again

  BoxCloser boxes;  // saves that succeed show nothing
  OnFetchClicked(board_);
  EXPECT_TRUE(boxes.Stop().empty());
}

}  // namespace
