// The real limitup-board, its pool service and the terminal stand-in, driven
// with real pointer and key events through xdotool.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>
#include <filesystem>
#include <regex>
#include <thread>

#include "app/board_table.h"
#include "grid/grid_model.h"
#include "platform/atomic_file.h"
#include "platform/encoding.h"
#include "tests/support/child_process.h"
#include "tests/support/pool_service.h"
#include "tests/support/table_file_wait.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_display.h"
#include "tests/support/xdotool.h"

namespace {

using namespace std::chrono_literals;

class BoardEndToEnd : public testing::Test {
 protected:
  // Starts the service (with `service_options`), the stand-in and the board,
  // copied into `folder` under the test's folder (the test's folder itself when empty).
  void SetUp() override { SKIP_WITHOUT_X_DISPLAY(); }
  void Start(const std::vector<std::string>& service_options = {}, const std::string& folder = {}) {
    program_folder_ = folder.empty() ? dir_.path() : dir_.File(folder);
    std::filesystem::create_directories(program_folder_);
    std::filesystem::copy_file(BinaryPath("limitup-board"), program_folder_ + "/limitup-board");
    std::filesystem::copy_file(SourcePath("tools/pool_service/fixture/pool.json"), dir_.File("reply.json"));
    service_ = std::make_unique<PoolService>(dir_.File("reply.json"), dir_.File("ca"), service_options);
    terminal_ = std::make_unique<ChildProcess>(std::vector<std::string>{BinaryPath("terminal-standin")});
    ASSERT_TRUE(terminal_->ReadLine(20s));
    board_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{program_folder_ + "/limitup-board"},
        std::vector<std::string>{"LIMITUP_POOL_HOST=" + service_->host(), "LIMITUP_CA_FILE=" + service_->ca_file(),
                                 "TZ=Asia/Shanghai", "LC_ALL=zh_CN.UTF-8"});
    // xdotool dies of an X error when a window of another test on the shared
    // display goes while it searches; search again.
    for (int attempt = 0; attempt < 5 && window_.empty(); ++attempt) {
      window_ = Xdotool({"search", "--sync", "--onlyvisible", "--pid", std::to_string(board_->pid())});
    }
    ASSERT_FALSE(window_.empty());
  }
  void Click(int x, int y, int repeat = 1) {
    Xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(y), "click", "--repeat",
             std::to_string(repeat), "--delay", "80", "1"});
  }
  std::string TablePath() const { return program_folder_ + "/涨停原因.txt"; }

  TempDir dir_;
  std::string program_folder_;
  std::unique_ptr<PoolService> service_;
  std::unique_ptr<ChildProcess> terminal_, board_;
  std::string window_;
};

TEST_F(BoardEndToEnd, DownloadReopenAndTheTerminalLink) {
  ASSERT_NO_FATAL_FAILURE(Start());
  QFile fixture(QString::fromStdString(dir_.File("reply.json")));
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  const QJsonArray stocks = QJsonDocument::fromJson(fixture.readAll()).object()["data"].toArray();
  ASSERT_EQ(stocks.size(), 80);

  Click(48, 24);  // 按钮1
  std::optional<GridModel> table = WaitForTable(TablePath(), 85);
  ASSERT_TRUE(table);
  const std::regex local_time(R"(\d{4}/\d{1,2}/\d{1,2} \d{2}:\d{2}:\d{2})");
  for (int k = 0; k < 80; ++k) {
    SCOPED_TRACE(k);
    QJsonObject s = stocks[k].toObject();
    QJsonArray plates = s["surge_reason"].toObject()["related_plates"].toArray();
    auto cell = [&](int c) { return GbkToUtf8(table->CellAt(k + 1, c).text); };
    EXPECT_EQ(cell(0), std::to_string(k + 1));
    EXPECT_EQ(cell(1), s["symbol"].toString().left(6).toStdString());
    EXPECT_EQ(cell(2), std::to_string(s["limit_up_days"].toInt()));
    EXPECT_EQ(cell(3), s["stock_chi_name"].toString().toStdString());
    EXPECT_EQ(cell(4), plates.isEmpty() ? "" : plates[0].toObject()["plate_name"].toString().toStdString());
    EXPECT_TRUE(std::regex_match(cell(5), local_time)) << cell(5);
    EXPECT_TRUE(std::regex_match(cell(6), local_time)) << cell(6);
    EXPECT_EQ(cell(7), s["surge_reason"].toObject()["stock_reason"].toString().toStdString());
  }
  EXPECT_EQ(GbkToUtf8(table->CellAt(1, 5).text), "2026/12/21 09:25:00");  // an opening-auction seal

  // A shorter pool rewrites the first rows and appends as many.
  QJsonObject shorter;
  shorter["data"] = QJsonArray{stocks[5], stocks[6]};
  WriteFileBytes(dir_.File("reply.json"), QJsonDocument(shorter).toJson().toStdString());
  Click(48, 24);
  table = WaitForTable(TablePath(), 87);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->CellAt(1, 1).text, stocks[5].toObject()["symbol"].toString().left(6).toStdString());
  EXPECT_EQ(table->CellAt(3, 1).text, stocks[2].toObject()["symbol"].toString().left(6).toStdString());

  // 按钮2 reopens a replaced file; a double-click on its first row reaches the terminal.
  auto replaced = MakeBoardTable();
  WriteTableHeader(*replaced);
  replaced->SetCellData(1, 1, kDataText, Text("000858"));
  ASSERT_TRUE(replaced->SaveToFile(Utf8ToGbk(TablePath())));
  Click(572, 28);
  std::this_thread::sleep_for(300ms);
  Click(8 + 60 + 35, 56 + 2 + 24 + 12, 2);
  EXPECT_EQ(terminal_->ReadLine(5s), "6000858");

  Click(20, 300);  // away from the editor the double-click opened
  Xdotool({"key", "Escape"});
  EXPECT_EQ(board_->Wait(10s), 0);
}

TEST_F(BoardEndToEnd, ProgramFolderWhoseNameGbkCannotHoldKeepsTheTableFile) {
  ASSERT_NO_FATAL_FAILURE(Start({}, "行情😀"));
  Click(48, 24);  // 按钮1
  ASSERT_TRUE(WaitForTable(TablePath(), 85));

  auto replaced = MakeBoardTable();
  WriteTableHeader(*replaced);
  replaced->SetCellData(1, 1, kDataText, Text("000858"));
  ASSERT_TRUE(ReplaceFileAtomically(TablePath(), EncodeTableFile(*replaced)));  // the path is UTF-8 only
  Click(572, 28);  // 打开表格 reads it back from the same folder
  std::this_thread::sleep_for(300ms);
  Click(8 + 60 + 35, 56 + 2 + 24 + 12, 2);
  EXPECT_EQ(terminal_->ReadLine(5s), "6000858");
  Click(20, 300);
  Xdotool({"key", "Escape"});
  EXPECT_EQ(board_->Wait(10s), 0);
}

TEST_F(BoardEndToEnd, ClosingTheWindowDuringAFetchEndsTheProgramCleanly) {
  ASSERT_NO_FATAL_FAILURE(Start({"--delay-ms", "5000"}));
  Click(48, 24);
  std::this_thread::sleep_for(300ms);
  Click(20, 300);
  Xdotool({"key", "Escape"});
  EXPECT_EQ(board_->Wait(3s), 0);
  EXPECT_FALSE(std::filesystem::exists(TablePath()));
}

// Esc right after a click of either button, with a reply that is not JSON,
// closes the window and ends the program: a push button does not take Esc.
struct EscCase {
  const char* name;
  int x, y;  // the button's centre
  int clicks;
};

void PrintTo(const EscCase& c, std::ostream* out) { *out << c.name; }

class BoardEscEndToEnd : public BoardEndToEnd, public testing::WithParamInterface<EscCase> {};

TEST_P(BoardEscEndToEnd, EndsTheProgramRightAfter) {
  ASSERT_NO_FATAL_FAILURE(Start());
  WriteFileBytes(dir_.File("reply.json"), "not json");
  for (int i = 0; i < GetParam().clicks; ++i) {
    Click(GetParam().x, GetParam().y);
    ASSERT_EQ(board_->Wait(1s), std::nullopt);  // the click's download failed; the board runs on
  }
  Xdotool({"key", "Escape"});
  EXPECT_EQ(board_->Wait(10s), 0);
  EXPECT_FALSE(std::filesystem::exists(TablePath()));
}

INSTANTIATE_TEST_SUITE_P(Clicks, BoardEscEndToEnd,
                         testing::Values(EscCase{"Fetch", 48, 24, 1}, EscCase{"FetchTwice", 48, 24, 2},
                                         EscCase{"Open", 572, 28, 1}),
                         [](const testing::TestParamInfo<EscCase>& info) { return std::string(info.param.name); });

TEST_F(BoardEndToEnd, QuitSignalsEndTheBoardAsClosingItsWindowDoes) {
  struct Case {
    const char* name;
    int signal;
    bool during_fetch;
  } cases[] = {
      {"SIGTERM during a fetch", SIGTERM, true},
      {"SIGINT during a fetch", SIGINT, true},
      {"SIGHUP during a fetch", SIGHUP, true},
      {"SIGTERM while idle", SIGTERM, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_.File("reply.json"));
    window_.clear();
    const std::string folder = "board-" + std::to_string(n++);
    ASSERT_NO_FATAL_FAILURE(Start({"--delay-ms", "5000"}, folder));
    if (c.during_fetch) {
      Click(48, 24);
      std::this_thread::sleep_for(300ms);
    }
    ::kill(board_->pid(), c.signal);
    EXPECT_EQ(board_->Wait(3s), 0);
    // The fetch's wait ended with nothing: no table, and nothing of a save left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.File(folder)), {}), 1);
  }
}

}  // namespace
