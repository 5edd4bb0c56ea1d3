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
  // The exe already in `folder`.
  void StartBoardAt(const std::string& folder) {
    if (!service_) StartService();
    std::vector<std::string> env = WineEnvironment();
    env.push_back("LIMITUP_POOL_HOST=localhost:" + std::to_string(service_->port()));
    env.push_back("LIMITUP_CA_FILE=" + WindowsPath(service_->ca_file()));
    board_ = std::make_unique<ChildProcess>(Wine(folder + "/limitup-board.exe"), env, folder);
    window_ = Xdotool({"search", "--sync", "--onlyvisible", "--classname", "limitup-board.exe"});
    ASSERT_FALSE(window_.empty());
    std::vector<std::string> probe =
        RunForLines({"/usr/bin/wine", WindowsBinary("window-probe.exe"), "LimitupBoardMainWindow"}, WineEnvironment());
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
  void Key(const std::string& window, const std::string& key) {
    Xdotool({"windowfocus", "--sync", window});
    std::this_thread::sleep_for(300ms);  // Wine takes the focus change in before the key
    Xdotool({"key", key});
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
    Xdotool({"windowfocus", "--sync", box});
    std::this_thread::sleep_for(300ms);
    Xdotool({"key", "Return"});
    for (int i = 0; i < 100 && !Xdotool({"search", "--onlyvisible", "--name", "^信息：$"}).empty(); ++i) {
      std::this_thread::sleep_for(50ms);
    }
  }
  void Screenshot(const std::string& name) {
    RunForLines({"/usr/bin/import", "-window", "root", std::string(LIMITUP_ARTEFACT_DIR) + "/" + name});
  }
  std::string TablePath() const { return dir_.File("涨停原因.txt"); }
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
    Key(window_, "Escape");
    EXPECT_EQ(board_->Wait(20s), 0);
  }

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
    Key(window, "Escape");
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

  // A shorter pool rewrites the first rows and appends as many.
  const QJsonArray stocks = Stocks();
  ServeStocks({5, 6});
  Click(48, 24);
  table = WaitForTable(TablePath(), 87);
  ASSERT_TRUE(table);
  auto code = [&](int k) { return stocks[k].toObject()["symbol"].toString().left(6).toStdString(); };
  EXPECT_EQ(table->CellAt(1, 1).text, code(5));
  EXPECT_EQ(table->CellAt(2, 1).text, code(6));
  EXPECT_EQ(table->CellAt(3, 1).text, code(2));
  EXPECT_EQ(table->CellAt(80, 1).text, code(79));
  EXPECT_EQ(table->CellAt(86, 1).text, "");
  EndWithEsc();
}

TEST_F(WindowsBoard, ReopensTableFilesOfOlderVersions) {
  ServeStocks({0, 1});
  ASSERT_NO_FATAL_FAILURE(StartBoard());
  for (int version : {1, 5}) {
    SCOPED_TRACE(testing::Message() << "version " << version);
    const std::string version6 = TableWithCodes({"000100", "000101", "000102", "000103", "000104", "000105"});
    WriteFileBytes(TablePath(), DowngradeTableFile(version6, version));
    Click(572, 28);  // 按钮2
    std::this_thread::sleep_for(500ms);
    // A download on the reopened table shows what it held: rows 1 and 2
    // rewritten, the file's rows after them kept, two rows appended.
    Click(48, 24);
    std::optional<GridModel> table = WaitForTable(TablePath(), 7 + 2);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->CellAt(3, 1).text, "000102");
    EXPECT_EQ(table->CellAt(6, 1).text, "000105");
    EXPECT_EQ(table->CellAt(0, 1).text, Gbk("股票代码"));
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
  std::this_thread::sleep_for(500ms);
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
    Key(window_, "Escape");  // the editor the double-click opened
  }
  EXPECT_TRUE(ReadFileBytes(TablePath()) == table_file);  // no download ran
  EndWithEsc();
}

// Under an English locale (code page 1252) the characters typed into the
// editor reach the cell as the Chinese they are, and the next download saves
// them in GBK.
TEST_F(WindowsBoard, ChineseTypedUnderAWesternCodePageReachesTheTableFile) {
  locale_ = "en_US.UTF-8";
  ServeStocks({0});
  ASSERT_NO_FATAL_FAILURE(StartBoard());
  ClickCell(3, 4);
  Key(window_, "Return");  // opens the editor on the focus cell
  Xdotool({"type", "--delay", "100", "白酒"});
  Key(window_, "Return");
  Click(48, 24);  // 按钮1: one stock for row 1, the row after the last appended
  std::optional<GridModel> table = WaitForTable(TablePath(), 6);
  ASSERT_TRUE(table);
  EXPECT_EQ(GbkToUtf8(table->CellAt(3, 4).text), "白酒");
  EXPECT_EQ(table->CellAt(0, 1).text, Gbk("股票代码"));
  EndWithEsc();
}

TEST_F(WindowsBoard, EscClosesTheEditorFirstThenTheWindowWithExitCodeZero) {
  ASSERT_NO_FATAL_FAILURE(StartBoard());
  ClickCell(2, 4);
  Key(window_, "Return");  // opens the editor on the focus cell
  Xdotool({"type", "abc"});
  Key(window_, "Escape");
  EXPECT_EQ(board_->Wait(3s), std::nullopt);  // the editor took it; the window stays
  Key(window_, "Escape");
  EXPECT_EQ(board_->Wait(20s), 0);
  EXPECT_FALSE(std::filesystem::exists(TablePath()));
}

TEST_F(WindowsBoard, TheWindowStaysLiveWhileTheReplyIsSlow) {
  WriteFileBytes(TablePath(), TableWithCodes({"600519"}));
  StartService({"--delay-ms", "6000"});
  ASSERT_NO_FATAL_FAILURE(StartBoard());
  Click(572, 28);  // 按钮2: the file's one stock
  std::this_thread::sleep_for(500ms);
  const auto clicked = std::chrono::steady_clock::now();
  Click(48, 24);  // 按钮1: the reply takes six seconds
  std::this_thread::sleep_for(500ms);
  ClickCell(1, 1, 2);  // handled while the fetch waits
  std::string box = WaitForBox(4s);
  ASSERT_FALSE(box.empty());
  EXPECT_LT(std::chrono::steady_clock::now() - clicked, 5s);
  CloseBox(box);
  Key(window_, "Escape");  // the editor the double-click opened
  EXPECT_TRUE(WaitForTable(TablePath(), 85, 20s));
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

// The window goes at once, and so does the program, well before the slow
// reply: the wait ends with nothing, so no table file is written.
TEST_F(WindowsBoard, ClosingTheWindowDuringAFetchEndsTheProgramCleanly) {
  StartService({"--delay-ms", "20000"});
  ASSERT_NO_FATAL_FAILURE(StartBoard());
  Click(48, 24);
  std::this_thread::sleep_for(500ms);
  Key(window_, "Escape");
  bool gone = false;
  for (int i = 0; i < 60 && !gone; ++i) {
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
  Click(572, 28);
  std::this_thread::sleep_for(500ms);
  ClickCell(1, 1, 2);
  EXPECT_EQ(terminal.ReadLine(10s), "7600519 1 1");
  Key(window_, "Escape");  // the editor the double-click opened
  ClickCell(2, 1, 2);
  EXPECT_EQ(terminal.ReadLine(10s), "6000001 1 1");
  EXPECT_TRUE(WaitForBox(1s).empty());
  Key(window_, "Escape");
  EndWithEsc();
}

// What the user did just before pressing Esc, each with a reply that is not JSON.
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
  WriteFileBytes(dir_.File("reply.json"), "not json");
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
      ClickCell(2, 4);
      Key(window_, "Return");  // opens the editor on the focus cell
      Xdotool({"type", "abc"});
      Click(48, 24);
      break;
  }
  ASSERT_EQ(board_->Wait(1s), std::nullopt);  // the click's download failed; the board runs on
  Key(window_, "Escape");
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
// second): refused, the board runs on with its table file as it was, and the
// next reply is read.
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
    std::this_thread::sleep_for(3s);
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
  const std::set<std::string> system = {"CRYPT32.dll", "GDI32.dll",    "KERNEL32.dll", "msvcrt.dll",
                                        "ole32.dll",   "OLEAUT32.dll", "USER32.dll",   "WININET.dll"};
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
