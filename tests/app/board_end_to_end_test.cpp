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
        Environment({"LIMITUP_POOL_HOST=" + service_->host(), "LIMITUP_CA_FILE=" + service_->ca_file(),
                     "TZ=Asia/Shanghai", "LC_ALL=zh_CN.UTF-8"}));
    // xdotool dies of an X error when a window of another test on the shared
    // display goes while it searches; search again.
    for (int attempt = 0; attempt < 5 && window_.empty(); ++attempt) {
      window_ = Xdotool({"search", "--sync", "--onlyvisible", "--pid", std::to_string(board_->pid())});
    }
    ASSERT_FALSE(window_.empty());
  }
  // The board's environment: `base` and the test's own board_environment_.
  std::vector<std::string> Environment(std::vector<std::string> base) const {
    base.insert(base.end(), board_environment_.begin(), board_environment_.end());
    return base;
  }
  void Click(int x, int y, int repeat = 1) {
    Xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(y), "click", "--repeat",
             std::to_string(repeat), "--delay", "80", "1"});
  }
  std::string TablePath() const { return program_folder_ + "/涨停原因.txt"; }
  std::string Title() const { return Xdotool({"getwindowname", window_}); }
  // The title once it holds `part`; what it held last when it does not within 20 s.
  std::string WaitForTitle(const std::string& part) const {
    std::string title;
    for (int i = 0; i < 400 && (title = Title()).find(part) == std::string::npos; ++i) {
      std::this_thread::sleep_for(50ms);
    }
    return title;
  }
  // The box "信息：", waited for; empty when none comes within `timeout`.
  std::string WaitForBox(std::chrono::milliseconds timeout = 20s) const {
    for (auto end = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < end;) {
      std::string box = Xdotool({"search", "--onlyvisible", "--name", "^信息：$"});
      if (!box.empty()) return box;
      std::this_thread::sleep_for(50ms);
    }
    return {};
  }
  void CloseBox(const std::string& box) const {
    Xdotool({"windowfocus", "--sync", box});
    Xdotool({"key", "Return"});
    for (int i = 0; i < 200 && !Xdotool({"search", "--onlyvisible", "--name", "^信息：$"}).empty(); ++i) {
      std::this_thread::sleep_for(50ms);
    }
  }

  TempDir dir_;
  std::vector<std::string> board_environment_;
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

  EXPECT_NE(WaitForTitle("80 只涨停股").find("涨停板 - 80 只涨停股，"), std::string::npos) << Title();
  const std::string long_file = ReadFileBytes(TablePath());

  // A shorter pool leaves what a first click with it leaves in a fresh
  // window, in the window and the file; the replaced file stays in a dated copy.
  QJsonObject shorter;
  shorter["data"] = QJsonArray{stocks[5], stocks[6]};
  WriteFileBytes(dir_.File("reply.json"), QJsonDocument(shorter).toJson().toStdString());
  Click(48, 24);
  table = WaitForTable(TablePath(), 7);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->CellAt(1, 1).text, stocks[5].toObject()["symbol"].toString().left(6).toStdString());
  EXPECT_EQ(table->CellAt(2, 1).text, stocks[6].toObject()["symbol"].toString().left(6).toStdString());
  auto fresh = MakeBoardTable();
  WriteTableHeader(*fresh);
  for (int32_t r = 1; r <= 2; ++r) {
    fresh->InsertRow();
    for (int32_t c = 0; c < 8; ++c) fresh->SetCellData(r, c, kDataText, table->CellAt(r, c).text);
  }
  EXPECT_TRUE(ReadFileBytes(TablePath()) == EncodeTableFile(*fresh));
  EXPECT_NE(WaitForTitle("2 只涨停股").find("涨停板 - 2 只涨停股，"), std::string::npos) << Title();
  const auto copies = std::filesystem::directory_iterator(program_folder_ + "/涨停原因历史");
  ASSERT_EQ(std::distance(copies, {}), 1);
  EXPECT_TRUE(ReadFileBytes(std::filesystem::directory_iterator(program_folder_ + "/涨停原因历史")->path()) ==
              long_file);

  // 按钮2 reopens a replaced file; a double-click on its first row reaches the terminal.
  auto replaced = MakeBoardTable();
  WriteTableHeader(*replaced);
  replaced->SetCellData(1, 1, kDataText, Text("000858"));
  ASSERT_TRUE(replaced->SaveToFile(Utf8ToGbk(TablePath())));
  Click(572, 28);
  EXPECT_NE(WaitForTitle("表格文件").find("涨停板 - 表格文件 " + TablePath() + "，最后保存于 "), std::string::npos)
      << Title();
  Click(8 + 60 + 35, 56 + 2 + 24 + 12, 2);
  EXPECT_EQ(terminal_->ReadLine(5s), "6000858");

  Click(20, 300);  // away from the editor the double-click opened
  Xdotool({"key", "Escape"});
  EXPECT_EQ(board_->Wait(10s), 0);
}

// Every download that yields no pool is told in one box, and the table file
// stays byte for byte as it was; the title still says what the rows are.
// A reply that is a pool stands, whatever its status; an empty pool is no failure.
TEST_F(BoardEndToEnd, DownloadsThatYieldNoPoolAreToldInABoxAndChangeNothing) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Click(48, 24);
  ASSERT_TRUE(WaitForTable(TablePath(), 85));
  const std::string port = std::to_string(service_->port());
  const std::string pool = ReadFileBytes(dir_.File("reply.json"));
  const std::string one_stock = R"({"data":[{"symbol":"600519.SS","stock_chi_name":"贵州茅台"}]})";
  struct Case {
    const char* name;
    std::string reply;
    std::vector<std::string> options;  // of the service; "none": nothing listens
    bool box;
    const char* title;  // a part of the title afterwards
  } cases[] = {
      {"nothing listening", pool, {"none"}, true, "下载失败"},
      {"a certificate of another authority", pool, {"other-ca"}, true, "下载失败"},
      {"redirects without end",
       pool,
       {"--redirect", "https://127.0.0.1:" + port + "/api/pool/detail?pool_name=limit_up"},
       true,
       "下载失败"},
      {"larger than the cap", "{\"data\":[]}" + std::string(8 * 1024 * 1024 + 1, ' '), {}, true, "下载失败"},
      {"an error page", "<html>Bad Gateway</html>", {"--status", "502"}, true, "下载失败"},
      {"an empty body", "", {"--status", "204"}, true, "下载失败"},
      {"not UTF-8", "{\"data\":[{\"symbol\":\"\xE6\xB6\"}]}", {}, true, "下载失败"},
      {"not JSON", "maintenance", {}, true, "下载失败"},
      {"JSON without a data array", "{\"code\":1}", {}, true, "下载失败"},
      {"an empty pool", "{\"data\":[]}", {}, false, "涨停池是空的"},
      {"a pool with an error status", one_stock, {"--status", "500"}, false, "涨停板 - 1 只涨停股"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = ReadFileBytes(TablePath());
    WriteFileBytes(dir_.File("reply.json"), c.reply);
    service_.reset();
    if (c.options != std::vector<std::string>{"none"}) {
      const bool other = c.options == std::vector<std::string>{"other-ca"};
      std::vector<std::string> options{"--port", port};
      if (!other) options.insert(options.end(), c.options.begin(), c.options.end());
      service_ = std::make_unique<PoolService>(dir_.File("reply.json"), dir_.File(other ? "other-ca" : "ca"), options);
    }
    Click(48, 24);
    if (c.box) {
      std::string box = WaitForBox();
      ASSERT_FALSE(box.empty());
      EXPECT_TRUE(ReadFileBytes(TablePath()) == before);
      EXPECT_NE(Title().find("80 只涨停股"), std::string::npos) << Title();
      CloseBox(box);
    }
    EXPECT_NE(WaitForTitle(c.title).find(c.title), std::string::npos) << Title();
    if (!c.box) {
      EXPECT_EQ(Xdotool({"search", "--onlyvisible", "--name", "^信息：$"}), "");
    }
    EXPECT_EQ(board_->Wait(100ms), std::nullopt);  // the board runs on
  }
  EXPECT_TRUE(WaitForTable(TablePath(), 6));
  Click(20, 300);
  Xdotool({"key", "Escape"});
  EXPECT_EQ(board_->Wait(10s), 0);
}

// The libraries that only a download needs (the download module with libcurl
// and Qt Qml) are not loaded while the window opens; the first download loads them.
TEST_F(BoardEndToEnd, LoadsTheDownloadModuleWithTheFirstDownloadOnly) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const std::vector<std::string> download_only = {"/limitup-download.so", "/libcurl.so", "/libQt6Qml.so",
                                                  "/libQt6Network.so"};
  auto loaded = [&] {
    const std::string maps = ReadFileBytes("/proc/" + std::to_string(board_->pid()) + "/maps");
    std::vector<std::string> found;
    for (const std::string& library : download_only) {
      if (maps.find(library) != std::string::npos) found.push_back(library);
    }
    return found;
  };
  EXPECT_EQ(loaded(), std::vector<std::string>{});
  Click(48, 24);
  ASSERT_TRUE(WaitForTable(TablePath(), 85));
  EXPECT_EQ(loaded(), download_only);
  Click(20, 300);
  Xdotool({"key", "Escape"});
  EXPECT_EQ(board_->Wait(10s), 0);
}

// A download module that cannot be loaded (here a damaged file found first on
// the library path) is told in a box at every click on 按钮1; nothing changes
// and the board runs on.
TEST_F(BoardEndToEnd, ADownloadModuleThatCannotBeLoadedIsToldInABox) {
  std::filesystem::create_directories(dir_.File("damaged"));
  WriteFileBytes(dir_.File("damaged/limitup-download.so"), "not a library");
  board_environment_ = {"LD_LIBRARY_PATH=" + dir_.File("damaged")};
  ASSERT_NO_FATAL_FAILURE(Start());
  for (int click = 0; click < 2; ++click) {
    SCOPED_TRACE(click);
    Click(48, 24);
    std::string box = WaitForBox();
    ASSERT_FALSE(box.empty());
    EXPECT_FALSE(std::filesystem::exists(TablePath()));
    EXPECT_EQ(Title(), "涨停板");
    CloseBox(box);
    EXPECT_EQ(board_->Wait(100ms), std::nullopt);  // the board runs on
  }
  Click(20, 300);
  Xdotool({"key", "Escape"});
  EXPECT_EQ(board_->Wait(10s), 0);
}

// An edit committed in the grid is in the table file at once, so that
// 打开表格 and the next start show it.
TEST_F(BoardEndToEnd, AnEditCommittedInTheGridIsSaved) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Click(8 + 2 + 250 + 20, 56 + 2 + 3 * 24 + 12);  // row 3, 题材
  Xdotool({"key", "Return"});                     // opens the editor on the focus cell
  Xdotool({"type", "abc"});
  Xdotool({"key", "Return"});
  std::optional<GridModel> table = WaitForTable(TablePath(), 5);  // no file before the edit
  ASSERT_TRUE(table);
  EXPECT_EQ(table->CellAt(3, 4).text, "abc");
  Click(20, 300);
  Xdotool({"key", "Escape"});
  EXPECT_EQ(board_->Wait(10s), 0);
}

// While the reply is on its way, the title says the board is downloading;
// once it came, it says how many stocks and when.
TEST_F(BoardEndToEnd, TheTitleTellsOfADownloadThatWaits) {
  ASSERT_NO_FATAL_FAILURE(Start({"--delay-ms", "3000"}));
  EXPECT_EQ(Title(), "涨停板");
  Click(48, 24);
  EXPECT_NE(WaitForTitle("正在下载").find("涨停板 - 正在下载涨停池…"), std::string::npos) << Title();
  ASSERT_TRUE(WaitForTable(TablePath(), 85));
  EXPECT_NE(WaitForTitle("80 只").find("涨停板 - 80 只涨停股，"), std::string::npos) << Title();
  EXPECT_EQ(Title().find("通达信"), std::string::npos);
  Click(20, 300);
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
  ASSERT_NE(WaitForTitle("表格文件").find("最后保存于"), std::string::npos) << Title();
  Click(8 + 60 + 35, 56 + 2 + 24 + 12, 2);
  EXPECT_EQ(terminal_->ReadLine(5s), "6000858");
  Click(20, 300);
  Xdotool({"key", "Escape"});
  EXPECT_EQ(board_->Wait(10s), 0);
}

TEST_F(BoardEndToEnd, ClosingTheWindowDuringAFetchEndsTheProgramCleanly) {
  ASSERT_NO_FATAL_FAILURE(Start({"--delay-ms", "30000"}));
  Click(48, 24);
  ASSERT_NE(WaitForTitle("正在下载").find("正在下载"), std::string::npos) << Title();
  Click(20, 300);
  Xdotool({"key", "Escape"});
  EXPECT_EQ(board_->Wait(20s), 0);  // the reply would take 30 s
  EXPECT_FALSE(std::filesystem::exists(TablePath()));
}

// Esc right after a click of either button, with a pool without stocks,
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
  WriteFileBytes(dir_.File("reply.json"), "{\"data\":[]}");  // an empty pool: no box
  for (int i = 0; i < GetParam().clicks; ++i) {
    Click(GetParam().x, GetParam().y);
    ASSERT_EQ(board_->Wait(1s), std::nullopt);  // the click's download wrote nothing; the board runs on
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
    ASSERT_NO_FATAL_FAILURE(Start({"--delay-ms", "30000"}, folder));
    if (c.during_fetch) {
      Click(48, 24);
      ASSERT_NE(WaitForTitle("正在下载").find("正在下载"), std::string::npos) << Title();
    }
    ::kill(board_->pid(), c.signal);
    EXPECT_EQ(board_->Wait(20s), 0);  // the reply would take 30 s
    // The fetch's wait ended with nothing: no table, and nothing of a save left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.File(folder)), {}), 1);
  }
}

}  // namespace
