#include "board/terminal_link.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <csignal>
#include <thread>

#include "app/board_table.h"
#include "platform/encoding.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terminal_standins.h"
#include "tests/support/x_display.h"

namespace {

using namespace std::chrono_literals;

// The native side alone: the Wine side is turned off, so a terminal under Wine
// cannot answer for a missing one here (the Wine tests cover both together).
class TerminalLink : public testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_X_DISPLAY();
    // Empty and unset differ: an empty value turns the Wine side off, while TearDown's unsetenv
    // leaves it on again for whatever runs next.
    setenv("LIMITUP_WINE", "", 1);
  }
  void TearDown() override { unsetenv("LIMITUP_WINE"); }
};

// An Xvfb of its own made the current display while this lives.
class PrivateDisplay {
 public:
  PrivateDisplay()
      : xvfb_({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-noreset", "-nolisten", "tcp"}) {
    // With -displayfd 1, Xvfb picks a free display number and prints it once it is ready, so this
    // line is also the wait for the server. A throw here leaves DISPLAY untouched, as it is set
    // only below.
    auto number = xvfb_.ReadLine(20s);
    if (!number) throw std::runtime_error("Xvfb did not start");
    name_ = ":" + *number;
    // Copied before setenv, which may invalidate the pointer getenv gave. An unset DISPLAY is kept
    // as "" and comes back as empty.
    previous_ = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    setenv("DISPLAY", name_.c_str(), 1);
  }
  ~PrivateDisplay() {
    setenv("DISPLAY", previous_.c_str(), 1);
    // The desktop's connection follows DISPLAY: move it back while this server
    // still runs, as a later one may get the same display number.
    EnumTopLevelWindows();
  }
  const std::string& name() const { return name_; }

 private:
  ChildProcess xvfb_;
  std::string name_, previous_;
};

// The root's property as xprop prints it.
std::string RootProperty(const std::string& display, const std::string& property) {
  // No line within two seconds gives "", which callers take for a property that is not there.
  ChildProcess probe({"/usr/bin/xprop", "-root", property}, {"DISPLAY=" + display});
  return probe.ReadLine(2s).value_or("");
}

// Starts openbox and waits until it keeps a client list on the root.
std::unique_ptr<ChildProcess> StartOpenbox(const std::string& display) {
  auto wm = std::make_unique<ChildProcess>(std::vector<std::string>{"/usr/bin/openbox", "--sm-disable"},
                                           std::vector<std::string>{"DISPLAY=" + display});
  // Each try pauses 20 ms, so this waits at least five seconds before it gives up. Giving up is
  // not reported here; openbox is returned either way.
  for (int i = 0; i < 250; ++i) {
    if (RootProperty(display, "_NET_CLIENT_LIST").find("window id") != std::string::npos) break;
    std::this_thread::sleep_for(20ms);
  }
  return wm;
}

TEST_F(TerminalLink, TheStandInReceivesTheMarketPrefixedCode) {
  X11Terminal terminal;
  ASSERT_TRUE(terminal.Listed());
  BoxCloser boxes;
  auto table = MakeBoardTable();
  WriteTableHeader(*table);
  table->SetCellData(1, 1, kDataText, Text("600519"));
  table->SetCellData(2, 1, kDataText, Text("000001"));
  const Board board{.table = table};
  for (auto [row, expected] : {std::pair{1, "7600519"}, std::pair{2, "6000001"}}) {
    OnTableDoubleClicked(board, row);
    EXPECT_EQ(terminal.Received(), expected);
  }
  EXPECT_TRUE(boxes.seen().empty());
}

TEST_F(TerminalLink, EmptyCodeOrNoRowSendsNothing) {
  X11Terminal terminal;
  BoxCloser boxes;
  auto table = MakeBoardTable();
  WriteTableHeader(*table);
  const Board board{.table = table};
  OnTableDoubleClicked(board, -1);  // on no row
  OnTableDoubleClicked(board, 3);   // an empty row
  QApplication::processEvents();
  EXPECT_EQ(terminal.Received(300ms), std::nullopt);
  EXPECT_TRUE(boxes.seen().empty());
}

TEST_F(TerminalLink, OnlyTheLastMatchingWindowReceives) {
  X11Terminal first, second;
  WindowHandle last = 0;
  // The order of the list need not be the order of creation, so the expected winner is taken from
  // the same enumeration.
  for (WindowHandle w : EnumTopLevelWindows()) {
    if (w == first.window() || w == second.window()) last = w;
  }
  ASSERT_NE(last, 0u);
  SendToTerminal(PlatformServices(), 7600519);
  X11Terminal& winner = last == first.window() ? first : second;
  X11Terminal& loser = last == first.window() ? second : first;
  EXPECT_EQ(winner.Received(), "7600519");
  EXPECT_EQ(loser.Received(300ms), std::nullopt);
}

TEST_F(TerminalLink, WindowsThatDoNotMatch) {
  // The name takes 6 bytes in GBK: here it fills bytes 255 to 260, in the title below bytes 201 to
  // 206.
  const std::string long_title = std::string(254, 'a') + "通达信";
  const std::string fits_title = std::string(200, 'a') + "通达信";
  ExpectMatches<X11Terminal>({{{"--title", "行情软件"}, false},
                              {{"--class", "OtherTerminal"}, false},
                              {{"--title", long_title}, false},  // past the 254th byte
                              {{"--title", fits_title}, true}},
                             3000ms);
}

TEST_F(TerminalLink, WithoutATerminalEachDoubleClickShowsTheBoxOnce) {
  BoxCloser boxes;
  auto table = MakeBoardTable();
  WriteTableHeader(*table);
  table->SetCellData(1, 1, kDataText, Text("600519"));
  const Board board{.table = table};
  OnTableDoubleClicked(board, 1);
  OnTableDoubleClicked(board, 1);
  ASSERT_EQ(boxes.seen().size(), 2u);
  EXPECT_EQ(boxes.seen()[0], "信息：|请打开通达信！");
  EXPECT_EQ(boxes.icons()[0], QMessageBox::NoIcon);
}

TEST_F(TerminalLink, UnderAWindowManagerThatListsClients) {
  // The order matters: server, window manager, then terminal, so that the terminal opens as a
  // managed client. Destruction runs backwards and ends the server last.
  PrivateDisplay display;
  auto wm = StartOpenbox(display.name());
  X11Terminal terminal;
  ASSERT_TRUE(terminal.Listed());
  BoxCloser boxes;
  SendToTerminal(PlatformServices(), 7600519);
  EXPECT_EQ(terminal.Received(), "7600519");
}

TEST_F(TerminalLink, AStaleClientListOfAnEndedWindowManagerIsIgnored) {
  PrivateDisplay display;
  StartOpenbox(display.name())->Kill(SIGTERM);
  // openbox leaves its (now empty) client list and its check window's id behind.
  ASSERT_NE(RootProperty(display.name(), "_NET_CLIENT_LIST").find("window id"), std::string::npos);
  // Without both leftovers the test would pass without meeting the stale state. A search that
  // trusted the old list would miss the terminal opened next and show the box.
  ASSERT_NE(RootProperty(display.name(), "_NET_SUPPORTING_WM_CHECK").find("window id"), std::string::npos);
  X11Terminal terminal;
  BoxCloser boxes;
  SendToTerminal(PlatformServices(), 6000001);
  EXPECT_EQ(terminal.Received(), "6000001");
  EXPECT_TRUE(boxes.seen().empty());
}

}  // namespace
