// limitup-board.exe, the Windows build, run under Wine on the test display in
// a throwaway prefix with nothing beside it, driven from outside with real
// pointer and key events through xdotool, next to the Linux build.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "app/board_table.h"
#include "grid/grid_model.h"
#include "platform/encoding.h"
#include "tests/app/x_desktop.h"
#include "tests/support/child_process.h"
#include "tests/support/old_table_files.h"
#include "tests/support/pool_service.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xdotool.h"

namespace {

using namespace std::chrono_literals;

std::string WindowsBinary(const std::string& name) { return std::string(LIMITUP_WINDOWS_BIN_DIR) + "/" + name; }

// The board under test: the exe that LIMITUP_WINDOWS_BOARD_EXE names when it is
// set (the one of the unpacked zip, for one), else the Windows build's.
std::string BoardExe() {
  const char* exe = std::getenv("LIMITUP_WINDOWS_BOARD_EXE");
  return exe && *exe ? exe : WindowsBinary("limitup-board.exe");
}

std::string WindowsPath(const std::string& unix_path) {
  std::string path = "Z:" + unix_path;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// Every line a program prints before it ends.
std::vector<std::string> RunForLines(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                                     std::chrono::milliseconds timeout = 30s) {
  ChildProcess tool(argv, env);
  std::vector<std::string> lines;
  while (auto line = tool.ReadLine(timeout)) lines.push_back(*line);
  tool.Wait(timeout);
  return lines;
}

// The table file once it holds `rows` rows.
std::optional<GridModel> WaitForTable(const std::string& path, int rows, std::chrono::milliseconds timeout = 30s) {
  for (auto deadline = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < deadline;) {
    GridModel g;
    if (DecodeTableFile(ReadFileBytes(path), g).ok() && g.RowCount() == rows) return g;
    std::this_thread::sleep_for(50ms);
  }
  return std::nullopt;
}

// The prefix the tests share: the one CTest's fixture made, or one of this
// process's own when the tests run by hand.
class WinePrefix {
 public:
  WinePrefix() {
    std::string shared = std::string(LIMITUP_WINE_PREFIX_DIR) + "/prefix";
    if (std::filesystem::exists(shared)) {
      path_ = ReadFileBytes(shared);
    } else {
      own_dir_ = std::make_unique<TempDir>();
      RunForLines({"/bin/bash", SourcePath("tests/support/wine-board-prefix"), "start", own_dir_->path()}, {}, 120s);
      path_ = ReadFileBytes(own_dir_->File("prefix"));
    }
    while (!path_.empty() && path_.back() == '\n') path_.pop_back();
  }
  ~WinePrefix() {
    if (own_dir_) RunForLines({"/bin/bash", SourcePath("tests/support/wine-board-prefix"), "stop", own_dir_->path()});
  }
  const std::string& path() const { return path_; }

 private:
  std::unique_ptr<TempDir> own_dir_;
  std::string path_;
};

struct Point {
  int x = 0, y = 0;
};

class WindowsBoard : public testing::Test {
 protected:
  static void SetUpTestSuite() { prefix_ = new WinePrefix(); }
  static void TearDownTestSuite() {
    delete prefix_;
    prefix_ = nullptr;
  }

  void SetUp() override {
    if (!std::filesystem::exists(BoardExe())) {
      GTEST_SKIP() << "no " << BoardExe() << " (scripts/build-windows makes one)";
    }
    ASSERT_FALSE(prefix_->path().empty());
    std::filesystem::create_directories(LIMITUP_ARTEFACT_DIR);
    std::filesystem::copy_file(SourcePath("tools/pool_service/fixture/pool.json"), dir_.File("reply.json"));
  }

  // What the screen showed when a test failed, to tell a lost click from a wrong table.
  void TearDown() override {
    if (HasFailure() && board_) {
      Screenshot(std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-failed.png");
    }
  }

  std::vector<std::string> WineEnvironment() const {
    // By default the ANSI code page is GBK, as on a Chinese Windows; Shanghai time.
    return {"WINEPREFIX=" + prefix_->path(),
            "WINEDEBUG=-all",
            "WINEDLLOVERRIDES=mscoree,mshtml=",
            "LANG=" + locale_,
            "LC_ALL=" + locale_,
            "TZ=Asia/Shanghai"};
  }
  std::vector<std::string> Wine(const std::string& program) const { return {"/usr/bin/wine", program}; }

  void StartService(const std::vector<std::string>& options = {}) {
    service_ = std::make_unique<PoolService>(dir_.File("reply.json"), dir_.File("ca"), options);
  }

  // The exe alone in a folder of its own, pointed at the service by its DNS name.
  void StartBoard() {
    std::filesystem::copy_file(BoardExe(), dir_.File("limitup-board.exe"));
    StartBoardAt(dir_.path());
  }
  // The exe already in `folder`, trusting `ca_file` (the service's own when empty).
  void StartBoardAt(const std::string& folder, const std::string& ca_file = {}) {
    if (!service_) StartService();
    std::vector<std::string> env = WineEnvironment();
    env.push_back("LIMITUP_POOL_HOST=localhost:" + std::to_string(service_->port()));
    env.push_back("LIMITUP_CA_FILE=" + WindowsPath(ca_file.empty() ? service_->ca_file() : ca_file));
    board_ = std::make_unique<ChildProcess>(Wine(folder + "/limitup-board.exe"), env, folder);
    window_ = Xdotool({"search", "--sync", "--onlyvisible", "--classname", "limitup-board.exe"});
    ASSERT_FALSE(window_.empty());
    std::vector<std::string> probe =
        RunForLines({"/usr/bin/wine", WindowsBinary("window-probe.exe"), kMainWindowClass}, WineEnvironment());
    ASSERT_EQ(probe.size(), 2u);
    std::istringstream client(probe[1]);
    std::string word;
    client >> word >> client_.x >> client_.y;
    ASSERT_EQ(word, "client");
  }

  // Pointer actions at client pixels of the main window.
  void Click(int x, int y, int repeat = 1) {
    Xdotool({"mousemove", std::to_string(client_.x + x), std::to_string(client_.y + y), "click", "--repeat",
             std::to_string(repeat), "--delay", "80", "1"});
  }
  void ClickCell(int row, int column, int repeat = 1) {
    const int lefts[] = {0, 60, 130, 180, 250, 330, 480, 630};
    // The table at 8, 56, inside its two-pixel sunken edge and dialog frame.
    Click(8 + 5 + lefts[column] + 20, 56 + 5 + row * 24 + 12, repeat);
  }
  // What takes the keys in the board's Wine session, as window-probe tells it.
  struct Focus {
    std::string foreground;  // the foreground window's class
    std::string focus;       // the class of the board thread's focus window
    std::string text;        // that window's text
  };
  Focus ProbeFocus() const {
    Focus focus;
    for (std::string line : RunForLines(
             {"/usr/bin/wine", WindowsBinary("window-probe.exe"), "--focus", kMainWindowClass}, WineEnvironment())) {
      if (!line.empty() && line.back() == '\r') line.pop_back();  // the console's line end
      for (auto [name, field] :
           {std::pair{"foreground ", &focus.foreground}, {"focus ", &focus.focus}, {"text ", &focus.text}}) {
        if (line.rfind(name, 0) == 0) *field = line.substr(std::string(name).size());
      }
    }
    return focus;
  }
  // Waits until `ready` holds for what takes the keys; false when it does not within a minute.
  template <typename Ready>
  bool WaitForFocus(Ready ready) const {
    for (auto deadline = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < deadline;) {
      if (ready(ProbeFocus())) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
  // Gives the X focus to `window`, and once a Win32 window of class
  // `win32_class` is Wine's foreground window (Wine drops keys that come
  // before it has taken the focus change in; empty for a window of another
  // program), presses `key`.
  void KeyTo(const std::string& window, const std::string& win32_class, const std::string& key) {
    Xdotool({"windowfocus", "--sync", window});
    if (!win32_class.empty()) {
      EXPECT_TRUE(WaitForFocus([&](const Focus& f) { return f.foreground == win32_class; }))
          << "the Win32 window of class " << win32_class << " never took the focus";
    }
    Xdotool({"key", key});
  }
  void Key(const std::string& key) { KeyTo(window_, kMainWindowClass, key); }
  // Opens the cell's in-place editor (a click, then Return) and waits until it takes the keys.
  void OpenEditor(int row, int column) {
    ClickCell(row, column);
    Key("Return");
    ASSERT_TRUE(WaitForFocus([](const Focus& f) { return f.focus == "Edit" || f.focus == "EDIT"; }))
        << "no editor took the focus";
  }
  // Types `text` into the open editor and waits until the editor holds `holds`.
  void TypeIntoEditor(const std::string& text, const std::string& holds) {
    Xdotool({"type", "--delay", "100", text});
    ASSERT_TRUE(WaitForFocus([&](const Focus& f) { return f.text == holds; }))
        << "the editor holds [" << ProbeFocus().text << "], not [" << holds << "]";
  }
  // The message box the terminal link shows, or empty when none comes.
  std::string WaitForBox(std::chrono::milliseconds timeout = 10s) {
    for (auto deadline = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < deadline;) {
      std::string box = Xdotool({"search", "--onlyvisible", "--name", "^信息：$"});
      if (!box.empty()) return box;
      std::this_thread::sleep_for(100ms);
    }
    return "";
  }
  void CloseBox(const std::string& box) {
    KeyTo(box, "#32770", "Return");
    for (int i = 0; i < 100 && !Xdotool({"search", "--onlyvisible", "--name", "^信息：$"}).empty(); ++i) {
      std::this_thread::sleep_for(50ms);
    }
  }
  void Screenshot(const std::string& name) {
    RunForLines({"/usr/bin/import", "-window", "root", std::string(LIMITUP_ARTEFACT_DIR) + "/" + name});
  }
  std::string TablePath() const { return dir_.File("涨停原因.txt"); }
  std::string Title() const { return Xdotool({"getwindowname", window_}); }
  // The title once it holds `part`; what it held last when it does not within 30 s.
  std::string WaitForTitle(const std::string& part) const {
    std::string title;
    for (int i = 0; i < 600 && (title = Title()).find(part) == std::string::npos; ++i) {
      std::this_thread::sleep_for(50ms);
    }
    return title;
  }
  QJsonArray Stocks() const {
    QFile fixture(QString::fromStdString(dir_.File("reply.json")));
    EXPECT_TRUE(fixture.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(fixture.readAll()).object()["data"].toArray();
  }
  void ServeStocks(std::initializer_list<int> indices) {
    QJsonArray all = Stocks(), some;
    for (int i : indices) some.append(all[i]);
    QJsonObject reply;
    reply["data"] = some;
    WriteFileBytes(dir_.File("reply.json"), QJsonDocument(reply).toJson().toStdString());
  }
  // A table file with `codes` in column 1 of rows 1, 2, ...
  static std::string TableWithCodes(const std::vector<std::string>& codes) {
    auto table = MakeBoardTable();
    WriteTableHeader(*table);
    for (size_t i = 0; i < codes.size(); ++i) {
      if (static_cast<int32_t>(i) + 1 >= table->RowCount()) table->InsertRow();
      table->SetCellData(static_cast<int32_t>(i) + 1, 1, kDataText, Text(codes[i]));
    }
    return EncodeTableFile(*table);
  }
  void EndWithEsc() {
    Key("Escape");
    EXPECT_EQ(board_->Wait(20s), 0);
  }

  static constexpr char kMainWindowClass[] = "LimitupBoardMainWindow";
  static inline WinePrefix* prefix_ = nullptr;
  std::string locale_ = "zh_CN.UTF-8";  // Wine takes the ANSI code page from it
  TempDir dir_;
  std::unique_ptr<PoolService> service_;
  std::unique_ptr<ChildProcess> board_;
  std::string window_;
  Point client_;
};

TEST_F(WindowsBoard, OpensAtItsStoredOuterSizeCentredOnTheScreen) {
  ASSERT_NO_FATAL_FAILURE(StartBoard());
  std::istringstream display(Xdotool({"getdisplaygeometry"}));
  int screen_width = 0, screen_height = 0;
  display >> screen_width >> screen_height;
  std::vector<std::string> geometry = RunForLines({"/usr/bin/xdotool", "getwindowgeometry", window_});
  ASSERT_EQ(geometry.size(), 3u);
  EXPECT_EQ(geometry[1], "  Position: " + std::to_string((screen_width - 958) / 2) + "," +
                             std::to_string((screen_height - 423) / 2) + " (screen: 0)");
  EXPECT_EQ(geometry[2], "  Geometry: 958x423");
  Screenshot("windows-board-start.png");
  EndWithEsc();
}

TEST_F(WindowsBoard, DownloadWritesTheLinuxBuildsTableFileAndTheSecondFollowsTheRowRule) {
  StartService();
  // The Linux build first, on the same service, fixture and time zone.
  std::filesystem::create_directory(dir_.File("linux"));
  std::filesystem::copy_file(BinaryPath("limitup-board"), dir_.File("linux/limitup-board"));
  {
    ChildProcess linux_board({dir_.File("linux/limitup-board")},
                             {"LIMITUP_POOL_HOST=" + service_->host(), "LIMITUP_CA_FILE=" + service_->ca_file(),
                              "TZ=Asia/Shanghai", "LANG=zh_CN.UTF-8", "LC_ALL=zh_CN.UTF-8", "QT_QPA_PLATFORM=xcb"});
    std::string window = Xdotool({"search", "--sync", "--onlyvisible", "--pid", std::to_string(linux_board.pid())});
    ASSERT_FALSE(window.empty());
    Xdotool({"mousemove", "--window", window, "48", "24", "click", "1"});
    ASSERT_TRUE(WaitForTable(dir_.File("linux/涨停原因.txt"), 85));
    Screenshot("linux-board-download.png");
    KeyTo(window, "", "Escape");
    ASSERT_EQ(linux_board.Wait(10s), 0);
  }
  const std::string linux_file = ReadFileBytes(dir_.File("linux/涨停原因.txt"));

  ASSERT_NO_FATAL_FAILURE(StartBoard());
  Click(48, 24);  // 按钮1
  std::optional<GridModel> table = WaitForTable(TablePath(), 85);
  ASSERT_TRUE(table);
  std::this_thread::sleep_for(500ms);  // the last row painted
  Screenshot("windows-board-download.png");
  const std::string windows_file = ReadFileBytes(TablePath());

  // Both builds render the two times in the same short form: the Linux build's
  // grid, filled as the download fills it with the Linux run's cells, writes
  // the Windows file's very bytes.
  GridModel linux_table;
  ASSERT_TRUE(DecodeTableFile(linux_file, linux_table).ok());
  ASSERT_EQ(linux_table.RowCount(), 85);
  auto expected = MakeBoardTable();
  WriteTableHeader(*expected);
  for (int32_t r = 1; r <= 80; ++r) {
    expected->InsertRow();
    for (int32_t c = 0; c < 8; ++c) expected->SetCellData(r, c, kDataText, linux_table.CellAt(r, c).text);
    for (int32_t c : {5, 6}) {
      SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
      EXPECT_EQ(GbkToUtf8(table->CellAt(r, c).text), GbkToUtf8(linux_table.CellAt(r, c).text));
    }
  }
  EXPECT_EQ(GbkToUtf8(table->CellAt(1, 5).text), "2026/12/21 09:25:00");
  const std::string expected_file = EncodeTableFile(*expected);
  EXPECT_TRUE(expected_file == windows_file) << "both files are kept in " << LIMITUP_ARTEFACT_DIR;
  if (expected_file != windows_file) {
    WriteFileBytes(std::string(LIMITUP_ARTEFACT_DIR) + "/table-linux-with-windows-times.txt", expected_file);
    WriteFileBytes(std::string(LIMITUP_ARTEFACT_DIR) + "/table-windows.txt", windows_file);
  }

  EXPECT_NE(WaitForTitle("80 只涨停股").find("涨停板 - 80 只涨停股，"), std::string::npos) << Title();

  // A shorter pool leaves what a first click with it leaves in a fresh
  // window, in the window and the file; the replaced file stays in a dated copy.
  const QJsonArray stocks = Stocks();
  ServeStocks({5, 6});
  Click(48, 24);
  table = WaitForTable(TablePath(), 7);
  ASSERT_TRUE(table);
  auto code = [&](int k) { return stocks[k].toObject()["symbol"].toString().left(6).toStdString(); };
  EXPECT_EQ(table->CellAt(1, 1).text, code(5));
  EXPECT_EQ(table->CellAt(2, 1).text, code(6));
  auto fresh = MakeBoardTable();
  WriteTableHeader(*fresh);
  for (int32_t r = 1; r <= 2; ++r) {
    fresh->InsertRow();
    for (int32_t c = 0; c < 8; ++c) fresh->SetCellData(r, c, kDataText, table->CellAt(r, c).text);
  }
  EXPECT_TRUE(ReadFileBytes(TablePath()) == EncodeTableFile(*fresh));
  EXPECT_NE(WaitForTitle("2 只涨停股").find("涨停板 - 2 只涨停股，"), std::string::npos) << Title();
  ASSERT_EQ(std::distance(std::filesystem::directory_iterator(dir_.File("涨停原因历史")), {}), 1);
  EXPECT_TRUE(ReadFileBytes(std::filesystem::directory_iterator(dir_.File("涨停原因历史"))->path()) == windows_file);
  EndWithEsc();
}

TEST_F(WindowsBoard, ReopensTableFilesOfOlderVersions) {
  ServeStocks({0, 1});
  ASSERT_NO_FATAL_FAILURE(StartBoard());
  for (int version : {1, 5}) {
    SCOPED_TRACE(testing::Message() << "version " << version);
    const std::string version6 = TableWithCodes({"000100", "000101", "000102", "000103", "000104", "000105"});
    const std::string old_file = DowngradeTableFile(version6, version);
    WriteFileBytes(TablePath(), old_file);
    Click(572, 28);  // 按钮2
    EXPECT_NE(WaitForTitle("表格文件").find("最后保存于"), std::string::npos) << Title();
    // A download replaces the reopened table's rows, and keeps the file it
    // replaced, of the older version, in the day's copy.
    Click(48, 24);
    // The title changes once the click's last save is written.
    ASSERT_NE(WaitForTitle("2 只涨停股").find("2 只涨停股"), std::string::npos) << Title();
    GridModel table;
    ASSERT_TRUE(DecodeTableFile(ReadFileBytes(TablePath()), table).ok());
    EXPECT_EQ(table.RowCount(), 7);
    EXPECT_EQ(table.CellAt(3, 1).text, "");
    EXPECT_EQ(table.CellAt(0, 1).text, Gbk("股票代码"));
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(dir_.File("涨停原因历史")), {}), 1);
    EXPECT_TRUE(ReadFileBytes(std::filesystem::directory_iterator(dir_.File("涨停原因历史"))->path()) == old_file);
  }
  EndWithEsc();
}

// The box is modal for the board's thread: while it is up, the window takes
// no click, so neither another double-click nor 按钮1 does anything.
TEST_F(WindowsBoard, DoubleClickWithoutATerminalShowsTheBoxEachTime) {
  const std::string table_file = TableWithCodes({"600519", "000001"});
  WriteFileBytes(TablePath(), table_file);
  ASSERT_NO_FATAL_FAILURE(StartBoard());
  Click(572, 28);  // 按钮2
  ASSERT_NE(WaitForTitle("表格文件").find("最后保存于"), std::string::npos) << Title();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    ClickCell(1, 1, 2);
    std::string box = WaitForBox();
    ASSERT_FALSE(box.empty());
    if (i == 0) {
      Screenshot("windows-board-box.png");
      ClickCell(1, 1, 2);
      ClickCell(1, 1, 2);
      Click(48, 24);  // 按钮1
      std::this_thread::sleep_for(1s);
      EXPECT_EQ(RunForLines({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^信息：$"}).size(), 1u);
    }
    CloseBox(box);
    EXPECT_TRUE(WaitForBox(1s).empty());
    Key("Escape");  // the editor the double-click opened
  }
  EXPECT_TRUE(ReadFileBytes(TablePath()) == table_file);  // no download ran
  EndWithEsc();
}

// Under an English locale (code page 1252) the characters typed into the
// editor reach the cell as the Chinese they are, and the committed edit is
// saved in GBK at once.
TEST_F(WindowsBoard, ChineseTypedUnderAWesternCodePageReachesTheTableFile) {
  locale_ = "en_US.UTF-8";
  ASSERT_NO_FATAL_FAILURE(StartBoard());
  ASSERT_NO_FATAL_FAILURE(OpenEditor(3, 4));
  ASSERT_NO_FATAL_FAILURE(TypeIntoEditor("白酒", "白酒"));
  Key("Return");
  std::optional<GridModel> table = WaitForTable(TablePath(), 5);
  ASSERT_TRUE(table);
  EXPECT_EQ(GbkToUtf8(table->CellAt(3, 4).text), "白酒");
  EXPECT_EQ(table->CellAt(0, 1).text, Gbk("股票代码"));
  EndWithEsc();
}

TEST_F(WindowsBoard, EscClosesTheEditorFirstThenTheWindowWithExitCodeZero) {
  ASSERT_NO_FATAL_FAILURE(StartBoard());
  ASSERT_NO_FATAL_FAILURE(OpenEditor(2, 4));
  ASSERT_NO_FATAL_FAILURE(TypeIntoEditor("abc", "abc"));
  Key("Escape");
  EXPECT_EQ(board_->Wait(3s), std::nullopt);  // the editor took it; the window stays
  Key("Escape");
  EXPECT_EQ(board_->Wait(20s), 0);
  EXPECT_FALSE(std::filesystem::exists(TablePath()));
}

TEST_F(WindowsBoard, TheWindowStaysLiveWhileTheReplyIsSlow) {
  WriteFileBytes(TablePath(), TableWithCodes({"600519"}));
  StartService({"--delay-ms", "6000"});
  ASSERT_NO_FATAL_FAILURE(StartBoard());
  Click(572, 28);  // 按钮2: the file's one stock
  ASSERT_NE(WaitForTitle("表格文件").find("最后保存于"), std::string::npos) << Title();
  const auto clicked = std::chrono::steady_clock::now();
  Click(48, 24);  // 按钮1: the reply takes six seconds
  EXPECT_NE(WaitForTitle("正在下载").find("涨停板 - 正在下载涨停池…"), std::string::npos) << Title();
  ClickCell(1, 1, 2);  // handled while the fetch waits
  std::string box = WaitForBox(4s);
  ASSERT_FALSE(box.empty());
  EXPECT_LT(std::chrono::steady_clock::now() - clicked, 5s);
  CloseBox(box);
  Key("Escape");  // the editor the double-click opened
  EXPECT_TRUE(WaitForTable(TablePath(), 85, 20s));
  EXPECT_NE(WaitForTitle("80 只").find("涨停板 - 80 只涨停股，"), std::string::npos) << Title();
  EndWithEsc();
}

// Every download that yields no pool is told in one box, and the table file
// stays byte for byte as it was; the title still says what the rows are.
// A reply that is a pool stands, whatever its status; an empty pool is no failure.
// The certificate of another authority is met by a board of its own: WinInet
// under Wine hands the board the chain that a host and port showed first in
// the process, even after the server behind them changed.
TEST_F(WindowsBoard, DownloadsThatYieldNoPoolAreToldInABoxAndChangeNothing) {
  ASSERT_NO_FATAL_FAILURE(StartBoard());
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
      {"redirects without end",
       pool,
       {"--redirect", "https://localhost:" + port + "/api/pool/detail?pool_name=limit_up"},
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
      std::string box = WaitForBox(30s);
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
  EndWithEsc();

  SCOPED_TRACE("a certificate of another authority");
  const std::string before = ReadFileBytes(TablePath());
  const std::string trusted = service_->ca_file();
  service_.reset();
  service_ = std::make_unique<PoolService>(dir_.File("reply.json"), dir_.File("other-ca"),
                                           std::vector<std::string>{"--port", port});
  ASSERT_NO_FATAL_FAILURE(StartBoardAt(dir_.path(), trusted));
  Click(48, 24);
  std::string box = WaitForBox(30s);
  ASSERT_FALSE(box.empty());
  EXPECT_TRUE(ReadFileBytes(TablePath()) == before);
  CloseBox(box);
  EXPECT_NE(WaitForTitle("下载失败").find("下载失败"), std::string::npos) << Title();
  Click(300, 20);  // the window itself, between the buttons, takes the key
  EndWithEsc();
}

// A folder mounted read-only for one test: Wine refuses every write there, as
// Windows does in a folder the user may not write (C:\Program Files).
class ReadOnlyMount {
 public:
  explicit ReadOnlyMount(const std::string& folder) : folder_(folder) {
    mounted_ = ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
    read_only_ = mounted_ && ::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  ~ReadOnlyMount() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  bool read_only() const { return read_only_; }

 private:
  std::string folder_;
  bool mounted_ = false, read_only_ = false;
};

TEST_F(WindowsBoard, InAFolderItMayNotWriteTheTableGoesToLocalAppData) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a folder read-only needs root";
  const std::string program = dir_.File("Program Files");
  std::filesystem::create_directory(program);
  std::filesystem::copy_file(BoardExe(), program + "/limitup-board.exe");
  ReadOnlyMount mount(program);
  ASSERT_TRUE(mount.read_only());
  const std::filesystem::path users = std::filesystem::path(prefix_->path()) / "drive_c/users";
  for (const auto& user : std::filesystem::directory_iterator(users)) {
    std::filesystem::remove_all(user.path() / "AppData/Local/limitup-board");  // another test's
  }

  ASSERT_NO_FATAL_FAILURE(StartBoardAt(program));
  Click(48, 24);  // 按钮1
  std::optional<GridModel> saved;
  for (int i = 0; i < 300 && !saved; ++i) {
    for (const auto& user : std::filesystem::directory_iterator(users)) {
      std::filesystem::path table = user.path() / "AppData/Local/limitup-board" / std::u8string(u8"涨停原因.txt");
      if (std::filesystem::exists(table)) saved = WaitForTable(table.string(), 85);
    }
    if (!saved) std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(saved);
  EXPECT_FALSE(std::filesystem::exists(program + "/涨停原因.txt"));
  EndWithEsc();
  for (const auto& user : std::filesystem::directory_iterator(users)) {
    std::filesystem::remove_all(user.path() / "AppData/Local/limitup-board");
  }
}

// A folder of the trader's naming, a space and Chinese in it, on an English
// Windows (whose ANSI code page has no Chinese): the table stays beside the exe.
TEST_F(WindowsBoard, InAFolderNamedWithSpacesAndChineseTheTableStaysBesideIt) {
  locale_ = "en_US.UTF-8";
  const std::string folder = dir_.File("我的 工具 (交易)");
  std::filesystem::create_directory(folder);
  std::filesystem::copy_file(BoardExe(), folder + "/limitup-board.exe");
  ASSERT_NO_FATAL_FAILURE(StartBoardAt(folder));
  Click(48, 24);  // 按钮1
  EXPECT_TRUE(WaitForTable(folder + "/涨停原因.txt", 85));
  EndWithEsc();
}

// The window goes at once, and so does the program, well before the slow
// reply: the wait ends with nothing, so no table file is written.
TEST_F(WindowsBoard, ClosingTheWindowDuringAFetchEndsTheProgramCleanly) {
  StartService({"--delay-ms", "20000"});
  ASSERT_NO_FATAL_FAILURE(StartBoard());
  Click(48, 24);
  ASSERT_NE(WaitForTitle("正在下载").find("正在下载"), std::string::npos) << Title();
  Key("Escape");
  bool gone = false;
  for (auto deadline = std::chrono::steady_clock::now() + 15s; !gone && std::chrono::steady_clock::now() < deadline;) {
    gone = Xdotool({"search", "--onlyvisible", "--classname", "limitup-board.exe"}).empty();
    if (!gone) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(gone);
  EXPECT_EQ(board_->Wait(10s), 0);  // the reply would take 20 s
  EXPECT_FALSE(std::filesystem::exists(TablePath()));
}

TEST_F(WindowsBoard, DoubleClickReachesTheWin32TerminalStandIn) {
  WriteFileBytes(TablePath(), TableWithCodes({"600519", "000001"}));
  // The Linux build's Win32 stand-in, in the board's session: it prints
  // "ready ACP", then "CODE WINDOW LAST" for every code it receives.
  ChildProcess terminal(Wine(BinaryPath("terminal-standin-win32.exe")), WineEnvironment());
  std::optional<std::string> ready = terminal.ReadLine(60s);
  ASSERT_TRUE(ready);
  EXPECT_EQ(*ready, "ready 936");
  ASSERT_NO_FATAL_FAILURE(StartBoard());
  Click(572, 28);  // 按钮2
  ASSERT_NE(WaitForTitle("表格文件").find("最后保存于"), std::string::npos) << Title();
  ClickCell(1, 1, 2);
  EXPECT_EQ(terminal.ReadLine(10s), "7600519 1 1");
  Key("Escape");  // the editor the double-click opened
  ClickCell(2, 1, 2);
  EXPECT_EQ(terminal.ReadLine(10s), "6000001 1 1");
  EXPECT_TRUE(WaitForBox(1s).empty());
  Key("Escape");
  EndWithEsc();
}

class WindowsBoardCodePage : public WindowsBoard, public testing::WithParamInterface<const char*> {};

// Under a Chinese and a Western code page: a double-click on a row's 序号
// acts on that row, not on the one clicked before; only a six-digit code
// (full-width digits too) is sent, any other text gets the box, which stays in
// front of the board even after the board was raised over it and pressed.
TEST_P(WindowsBoardCodePage, DoubleClicksActOnTheRowUnderThePointerAndSendOnlyStockCodes) {
  locale_ = GetParam();
  WriteFileBytes(TablePath(), TableWithCodes({"600519", "000001", "abcdef", Gbk("６００５１９"), "1e5"}));
  ChildProcess terminal(Wine(BinaryPath("terminal-standin-win32.exe")), WineEnvironment());
  std::optional<std::string> ready = terminal.ReadLine(60s);
  ASSERT_TRUE(ready);
  EXPECT_EQ(*ready, locale_ == "zh_CN.UTF-8" ? "ready 936" : "ready 1252");
  ASSERT_NO_FATAL_FAILURE(StartBoard());
  Click(572, 28);  // 按钮2
  ASSERT_TRUE(WaitForTable(TablePath(), 6));
  ASSERT_NE(WaitForTitle("表格文件").find("最后保存于"), std::string::npos) << Title();
  struct Case {
    int clicked_row;         // its code clicked first
    int double_clicked_row;  // then its 序号 double-clicked
    const char* received;    // nullptr: the box instead
  } cases[] = {
      {2, 1, "7600519 1 1"}, {1, 2, "6000001 1 1"}, {1, 4, "7600519 1 1"}, {1, 3, nullptr}, {2, 5, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.double_clicked_row);
    ClickCell(c.clicked_row, 1);
    std::this_thread::sleep_for(600ms);  // not the first click of a double-click
    ClickCell(c.double_clicked_row, 0, 2);
    if (c.received) {
      EXPECT_EQ(terminal.ReadLine(10s), c.received);
      continue;
    }
    std::string box = WaitForBox();
    ASSERT_FALSE(box.empty());
    EXPECT_EQ(terminal.ReadLine(500ms), std::nullopt);
    Xdotool({"windowraise", window_});
    Click(30, 300);  // the board's 序号 column, away from the box
    bool in_front = false;
    for (int i = 0; i < 100 && !in_front; ++i) {
      in_front = StackedAbove(std::stoul(box), std::stoul(window_));
      if (!in_front) std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(in_front);
    if (c.double_clicked_row == 3) Screenshot(std::string("windows-board-no-code-box-") + locale_ + ".png");
    CloseBox(box);
  }
  EndWithEsc();
}

INSTANTIATE_TEST_SUITE_P(CodePages, WindowsBoardCodePage, testing::Values("zh_CN.UTF-8", "en_US.UTF-8"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(0, 2);
                         });

// What the user did just before pressing Esc, each with a pool without stocks.
enum class BeforeEsc { kFetch, kFetchTwice, kOpen, kFetchWithTheEditorOpen };
struct EscCase {
  const char* name;
  BeforeEsc before;
};

void PrintTo(const EscCase& c, std::ostream* out) { *out << c.name; }

class WindowsBoardEsc : public WindowsBoard, public testing::WithParamInterface<EscCase> {};

// Esc right after a click closes the window and ends the program: the click
// leaves its push button focused, and a push button does not take Esc.
TEST_P(WindowsBoardEsc, EndsTheProgramRightAfter) {
  WriteFileBytes(dir_.File("reply.json"), "{\"data\":[]}");  // an empty pool: no box
  ASSERT_NO_FATAL_FAILURE(StartBoard());
  switch (GetParam().before) {
    case BeforeEsc::kFetch:
      Click(48, 24);  // 按钮1
      break;
    case BeforeEsc::kFetchTwice:
      Click(48, 24);
      std::this_thread::sleep_for(1s);
      Click(48, 24);
      break;
    case BeforeEsc::kOpen:
      Click(572, 28);  // 按钮2, with no table file yet
      break;
    case BeforeEsc::kFetchWithTheEditorOpen:
      ASSERT_NO_FATAL_FAILURE(OpenEditor(2, 4));
      ASSERT_NO_FATAL_FAILURE(TypeIntoEditor("abc", "abc"));
      Click(48, 24);
      break;
  }
  ASSERT_EQ(board_->Wait(1s), std::nullopt);  // the click's download wrote nothing; the board runs on
  Key("Escape");
  EXPECT_EQ(board_->Wait(20s), 0);
}

INSTANTIATE_TEST_SUITE_P(Clicks, WindowsBoardEsc,
                         testing::Values(EscCase{"Fetch", BeforeEsc::kFetch},
                                         EscCase{"FetchTwice", BeforeEsc::kFetchTwice},
                                         EscCase{"Open", BeforeEsc::kOpen},
                                         EscCase{"FetchWithTheEditorOpen", BeforeEsc::kFetchWithTheEditorOpen}),
                         [](const testing::TestParamInfo<EscCase>& info) { return std::string(info.param.name); });

// Replies nested far deeper than any pool, which the system's script engine
// once ran out of stack on, reading one (the first) or parsing it (the
// second): refused and told in the box, the board runs on with its table file
// as it was, and the next reply is read.
TEST_F(WindowsBoard, RepliesNestedTooDeepChangeNothing) {
  const std::string open(1500, '['), close(1500, ']');
  const std::string replies[] = {
      R"({"data":[{"symbol":)" + open + R"("600519")" + close + "}]}",
      R"({"data":[{"symbol":"600519","z":)" + open + close + "-1}]}",
  };
  const std::string table = TableWithCodes({"000001"});
  WriteFileBytes(TablePath(), table);
  ASSERT_NO_FATAL_FAILURE(StartBoard());
  for (const std::string& reply : replies) {
    WriteFileBytes(dir_.File("reply.json"), reply);
    Click(48, 24);  // 按钮1
    std::string box = WaitForBox(30s);
    ASSERT_FALSE(box.empty());
    CloseBox(box);
    EXPECT_FALSE(board_->Wait(100ms).has_value());  // still running
    EXPECT_EQ(ReadFileBytes(TablePath()), table);
  }
  std::filesystem::copy_file(SourcePath("tools/pool_service/fixture/pool.json"), dir_.File("reply.json"),
                             std::filesystem::copy_options::overwrite_existing);
  ServeStocks({0});
  Click(48, 24);
  bool written = false;
  for (int i = 0; i < 200 && !written; ++i) {
    std::this_thread::sleep_for(100ms);
    written = ReadFileBytes(TablePath()) != table;
  }
  EXPECT_TRUE(written);
  EXPECT_FALSE(board_->Wait(100ms).has_value());
}

TEST(WindowsBuild, TheBoardNeedsNoLibraryBesideIt) {
  const std::string exe = BoardExe();
  if (!std::filesystem::exists(exe)) GTEST_SKIP() << "no " << exe;
  // Every library it loads is a part of Windows itself.
  const std::set<std::string> system = {"CRYPT32.dll",  "GDI32.dll",  "KERNEL32.dll", "msvcrt.dll", "ole32.dll",
                                        "OLEAUT32.dll", "USER32.dll", "WININET.dll",  "WS2_32.dll"};
  std::vector<std::string> imports;
  for (const std::string& line : RunForLines({"/usr/bin/x86_64-w64-mingw32-objdump", "-p", exe})) {
    static const std::regex dll(R"(\s*DLL Name: (\S+))");
    std::smatch m;
    if (std::regex_match(line, m, dll)) imports.push_back(m[1]);
  }
  EXPECT_FALSE(imports.empty());
  for (const std::string& name : imports) EXPECT_TRUE(system.count(name)) << name;
}

}  // namespace
