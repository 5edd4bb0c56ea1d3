// The terminal link to a Win32 terminal stand-in under Wine, in the throwaway
// prefix that WINEPREFIX names (scripts/test makes one per run).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/board_table.h"
#include "board/terminal_link.h"
#include "platform/encoding.h"
#include "platform/posix/line_process_posix.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terminal_standins.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The helpers this process runs: its children whose command line names terminal-bridge.
std::vector<pid_t> BridgeHelpers() {
  std::vector<pid_t> helpers;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    pid_t pid = std::atoi(entry.path().filename().c_str());
    // Entries of /proc that are not processes, such as "meminfo", give 0 from atoi and are
    // skipped.
    if (pid <= 0) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // A process may end between the listing and this read, so a stat that cannot be read is passed
    // over.
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
    // The name stands in parentheses in stat and may itself hold spaces or a ")", so the fields
    // are read from after the last one: "12 (a) b) S 7" gives state S and parent 7.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    char state = 0;
    pid_t parent = 0;
    fields >> state >> parent;
    if (parent == getpid() && ReadFileBytes(entry.path() / "cmdline").find("terminal-bridge") != std::string::npos) {
      helpers.push_back(pid);
    }
  }
  return helpers;
}

// The killed children are not waited for here. One not yet reaped has an empty cmdline, so
// BridgeHelpers no longer lists it.
void KillBridgeHelpers() {
  for (pid_t pid : BridgeHelpers()) kill(pid, SIGKILL);
}

// Sends a code that nothing may receive: the warning box shows once more and
// no helper runs afterwards.
void ExpectTheBoxAndNoHelper(const BoxCloser& boxes) {
  // Counting from here lets a test call this several times with the same closer.
  const size_t before = boxes.seen().size();
  SendToTerminal(PlatformServices(), 6000001);
  QApplication::processEvents();
  // A failed ASSERT leaves only this function, not the calling test; it keeps back() from running
  // on an empty list.
  ASSERT_EQ(boxes.seen().size(), before + 1);
  EXPECT_EQ(boxes.seen().back(), "信息：|请打开通达信！");
  EXPECT_TRUE(BridgeHelpers().empty());
}

// Each test gets a cache folder of its own, so no helper cached by an earlier test is found, while
// the Wine prefix is shared by them all.
class WineTerminalLink : public testing::Test {
 protected:
  void SetUp() override {
    if (!getenv("WINEPREFIX")) GTEST_SKIP() << "needs WINEPREFIX, a throwaway prefix (scripts/test makes one)";
    prefix_ = getenv("WINEPREFIX");
    // Wine takes its ANSI code page from the locale: pin one that is not Chinese.
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("XDG_CACHE_HOME", cache_.path().c_str(), 1);
    // An empty value would turn the Wine side off, so the variable has to be absent, not blank.
    unsetenv("LIMITUP_WINE");
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, where prefix_ is still empty and there is nothing
    // to put back. Otherwise this undoes the test that points WINEPREFIX elsewhere.
    if (!prefix_.empty()) setenv("WINEPREFIX", prefix_.c_str(), 1);
    unsetenv("LIMITUP_WINE");
  }
  std::string CachedHelper() const { return cache_.File("limitup-board/terminal-bridge.exe"); }

  std::string prefix_;
  TempDir cache_;
};

TEST_F(WineTerminalLink, DoubleClicksReachTheStandInWithItsTitleReadInGbk) {
  WineTerminal terminal;
  // 1252, not 936: the title's Chinese comes through only when read as UTF-16 and converted to GBK.
  EXPECT_NE(terminal.ansi_code_page(), 936);
  BoxCloser boxes;
  auto table = MakeBoardTable();
  WriteTableHeader(*table);
  table->SetCellData(1, 1, kDataText, Text("600519"));
  table->SetCellData(2, 1, kDataText, Text("000001"));
  const Board board{.table = table};
  for (auto [row, expected] : {std::pair{1, "7600519 1 1"}, std::pair{2, "6000001 1 1"}}) {
    OnTableDoubleClicked(board, row);
    EXPECT_EQ(terminal.Received(), expected);
  }
  EXPECT_TRUE(boxes.seen().empty());
  EXPECT_EQ(ReadFileBytes(CachedHelper()), ReadFileBytes(BinaryPath("terminal-bridge.exe")));
}

TEST_F(WineTerminalLink, WhichWindowsMatch) {
  // 巴 (B0 CD), ù (A8 B4), 镄 (EF D0), 排 (C5 C5): "通达信" (CD A8 B4 EF D0 C5) only from a second byte.
  const std::string misaligned = GbkToUtf8("\xB0\xCD\xA8\xB4\xEF\xD0\xC5\xC5");
  // 通达信 takes six bytes in GBK: after 249 letters it ends at byte 255, after 248 at byte 254, so
  // the last two cases sit on either side of the limit. The class name only has to contain the
  // expected one.
  ExpectMatches<WineTerminal>({{{"--title", "行情软件"}, false},
                               {{"--class", "OtherTerminal"}, false},
                               {{"--class", "xTdxW_MainFrame_Class2"}, true},
                               {{"--title", misaligned}, false},
                               {{"--title", std::string(249, 'a') + "通达信"}, false},  // its last byte is the 255th
                               {{"--title", std::string(248, 'a') + "通达信"}, true}},  // its last byte is the 254th
                              5000ms);
}

TEST_F(WineTerminalLink, OfTwoMatchingWindowsTheLastListedReceives) {
  WineTerminal terminal({"--windows", "2"});
  BoxCloser boxes;
  SendToTerminal(PlatformServices(), 7600519);
  std::optional<std::string> line = terminal.Received();
  ASSERT_TRUE(line);
  std::istringstream fields(*line);
  int code = 0, window = 0, last = 0;
  fields >> code >> window >> last;
  EXPECT_EQ(code, 7600519);
  EXPECT_EQ(window, last);
  EXPECT_EQ(terminal.Received(500ms), std::nullopt);  // the other window got nothing
}

TEST_F(WineTerminalLink, TheDesktopsOwnTerminalIsAskedFirst) {
  WineTerminal wine_terminal;
  X11Terminal x11_terminal;
  BoxCloser boxes;
  SendToTerminal(PlatformServices(), 7600519);
  EXPECT_EQ(x11_terminal.Received(), "7600519");
  EXPECT_EQ(wine_terminal.Received(500ms), std::nullopt);
}

TEST_F(WineTerminalLink, AnEndedSessionShowsTheBoxAndIsNotStartedAgain) {
  BoxCloser boxes;
  {
    WineTerminal terminal;
    SendToTerminal(PlatformServices(), 7600519);
    ASSERT_EQ(terminal.Received(), "7600519 1 1");
    // wineserver -k exits with 0 when it ended a running server and with 1 when there was none;
    // the same call after this block relies on the 1.
    ASSERT_EQ(RunToEnd({"wineserver", "-k"}), 0);
    ExpectTheBoxAndNoHelper(boxes);
    EXPECT_EQ(terminal.Received(500ms), std::nullopt);
  }
  // The board started no session: there is none to end.
  EXPECT_EQ(RunToEnd({"wineserver", "-k"}), 1);

  // Once a session runs again, so does the helper.
  WineTerminal terminal;
  SendToTerminal(PlatformServices(), 6000001);
  EXPECT_EQ(terminal.Received(), "6000001 1 1");
}

TEST_F(WineTerminalLink, AMissingPrefixIsNeitherCreatedNorStarted) {
  TempDir home;
  const std::string absent = home.File("no-prefix");
  setenv("WINEPREFIX", absent.c_str(), 1);
  BoxCloser boxes;
  ExpectTheBoxAndNoHelper(boxes);
  EXPECT_FALSE(std::filesystem::exists(absent));
}

TEST_F(WineTerminalLink, AKilledHelperComesBack) {
  WineTerminal terminal;
  BoxCloser boxes;
  SendToTerminal(PlatformServices(), 7600519);
  ASSERT_EQ(terminal.Received(), "7600519 1 1");
  std::vector<pid_t> first = BridgeHelpers();
  // One helper, still running after its answer, is what the kill below needs; the pids are
  // compared at the end.
  ASSERT_EQ(first.size(), 1u);
  KillBridgeHelpers();
  // This send finds its helper gone and must start another without losing the code.
  SendToTerminal(PlatformServices(), 6000001);
  EXPECT_EQ(terminal.Received(), "6000001 1 1");
  std::vector<pid_t> second = BridgeHelpers();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NE(second[0], first[0]);
}

TEST_F(WineTerminalLink, AHelperThatDoesNotAnswerIsEndedAfterTwoSeconds) {
  WineTerminal terminal;  // a session runs, so the board does start its helper
  TempDir dir;
  const std::string hung = dir.File("hung-wine");
  // The shell notes its own pid beside the script, and exec keeps that pid for sleep, so the
  // number read later is that of the process that hangs.
  dir.Write("hung-wine", "#!/bin/sh\necho $$ > \"$0.pid\"\nexec sleep 60\n");
  chmod(hung.c_str(), 0755);
  setenv("LIMITUP_WINE", hung.c_str(), 1);
  BoxCloser boxes;
  auto start = Clock::now();
  SendToTerminal(PlatformServices(), 7600519);
  auto waited = Clock::now() - start;
  QApplication::processEvents();
  EXPECT_GE(waited, 1900ms);
  EXPECT_LT(waited, 4s);
  EXPECT_EQ(boxes.seen().size(), 1u);
  pid_t pid = std::stoi(dir.Read("hung-wine.pid"));
  // Signal 0 only asks whether the pid exists. An ended child that nobody has waited for still
  // exists, so this also requires the board to have reaped it.
  EXPECT_NE(kill(pid, 0), 0) << "the helper that did not answer still runs";
  EXPECT_EQ(terminal.Received(500ms), std::nullopt);
}

TEST_F(WineTerminalLink, EmptyOrMissingLimitupWineStartsNoHelper) {
  WineTerminal terminal;
  BoxCloser boxes;
  // The terminal runs all the while, so the box appears because no helper can be started, not
  // because no window matches.
  for (const char* wine : {"", "/no/such/wine"}) {
    SCOPED_TRACE(wine);
    setenv("LIMITUP_WINE", wine, 1);
    ExpectTheBoxAndNoHelper(boxes);
    EXPECT_EQ(terminal.Received(500ms), std::nullopt);
  }
}

TEST_F(WineTerminalLink, TheCachedHelperIsWrittenAgainWhenItsBytesDiffer) {
  WineTerminal terminal;
  BoxCloser boxes;
  SendToTerminal(PlatformServices(), 7600519);
  ASSERT_EQ(terminal.Received(), "7600519 1 1");
  // With the old helper still running, the next send could be answered without the cached file
  // being looked at.
  KillBridgeHelpers();
  WriteFileBytes(CachedHelper(), "MZ, but not the helper");
  SendToTerminal(PlatformServices(), 6000001);
  EXPECT_EQ(terminal.Received(), "6000001 1 1");
  EXPECT_EQ(ReadFileBytes(CachedHelper()), ReadFileBytes(BinaryPath("terminal-bridge.exe")));
}

TEST_F(WineTerminalLink, TheHelperAnswersEveryLine) {
  WineTerminal terminal;
  // The helper is run directly here, without the board, so its answers can be read line by line.
  std::unique_ptr<LineProcess> helper = LineProcess::Start({"wine", BinaryPath("terminal-bridge.exe")});
  ASSERT_TRUE(helper);
  struct Case {
    std::string line, answer, received;
  } cases[] = {
      {"7600519", "posted", "7600519 1 1"},
      {"seven", "not found", ""},
      {"", "not found", ""},
      {"76005190000000000000000000000000000000000000", "not found", ""},
      {"99999999999", "not found", ""},  // beyond 32 bits
      {"6000001\r", "posted", "6000001 1 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(helper->WriteLine(c.line));
    EXPECT_EQ(helper->ReadLine(Clock::now() + 20s), c.answer);
    // A code posted by mistake in a "not found" case is not lost: the next Received would return
    // it in place of the expected line, and the check after the loop catches one left over at the
    // end.
    if (!c.received.empty()) {
      EXPECT_EQ(terminal.Received(), c.received);
    }
  }
  EXPECT_EQ(terminal.Received(300ms), std::nullopt);
}

}  // namespace
