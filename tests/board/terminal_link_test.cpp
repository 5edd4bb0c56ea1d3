#include "board/terminal_link.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <thread>

#include "app/board_table.h"
#include "platform/encoding.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

// Closes every message box that opens and remembers its texts.
class BoxCloser {
 public:
  BoxCloser() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box && box->isVisible()) {
          seen_.push_back((box->windowTitle() + "|" + box->text()).toStdString());
          icons_.push_back(box->icon());
          box->done(QMessageBox::Ok);
        }
      }
    });
    timer_.start();
  }
  const std::vector<std::string>& seen() const { return seen_; }
  const std::vector<QMessageBox::Icon>& icons() const { return icons_; }

 private:
  QTimer timer_;
  std::vector<std::string> seen_;
  std::vector<QMessageBox::Icon> icons_;
};

// A terminal stand-in on the current display, waited for until the desktop lists it.
class Terminal {
 public:
  explicit Terminal(std::vector<std::string> args = {}) {
    std::vector<std::string> argv{BinaryPath("terminal-standin")};
    argv.insert(argv.end(), args.begin(), args.end());
    process_ = std::make_unique<ChildProcess>(argv);
    auto ready = process_->ReadLine(20s);
    if (!ready) throw std::runtime_error("terminal-standin did not start");
    window_ = std::stoull(ready->substr(6));
    for (int i = 0; i < 200 && !Listed(); ++i) std::this_thread::sleep_for(20ms);
  }
  bool Listed() const {
    for (WindowHandle w : EnumTopLevelWindows()) {
      if (w == window_) return true;
    }
    return false;
  }
  std::optional<std::string> Received(std::chrono::milliseconds wait = 3s) { return process_->ReadLine(wait); }
  WindowHandle window() const { return window_; }

 private:
  std::unique_ptr<ChildProcess> process_;
  WindowHandle window_ = 0;
};

TEST(MarketPrefixedCode, DigitRules) {
  struct Case {
    Text code;
    int32_t number;
  } cases[] = {
      {"600519", 7600519},
      {"000001", 6000001},
      {"300750", 6300750},
      {"688981", 7688981},
      {"", 6},
      {"60A519", 760},
      {Gbk("６００"), 6600},  // full-width digits count
      {"99999999999999", INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(MarketPrefixedCode(c.code), c.number);
  }
}

TEST(TerminalLink, TheStandInReceivesTheMarketPrefixedCode) {
  Terminal terminal;
  ASSERT_TRUE(terminal.Listed());
  BoxCloser boxes;
  auto table = MakeBoardTable();
  WriteTableHeader(*table);
  table->SetCellData(1, 1, kDataText, Text("600519"));
  table->SetCellData(2, 1, kDataText, Text("000001"));
  for (auto [row, expected] : {std::pair{1, "7600519"}, std::pair{2, "6000001"}}) {
    table->SetFocusCell(row, 4);
    OnTableDoubleClicked(*table);
    EXPECT_EQ(terminal.Received(), expected);
  }
  EXPECT_TRUE(boxes.seen().empty());
}

TEST(TerminalLink, EmptyCodeOrNoFocusSendsNothing) {
  Terminal terminal;
  BoxCloser boxes;
  auto table = MakeBoardTable();
  WriteTableHeader(*table);
  OnTableDoubleClicked(*table);  // no focus cell
  table->SetFocusCell(3, 1);     // an empty row
  OnTableDoubleClicked(*table);
  QApplication::processEvents();
  EXPECT_EQ(terminal.Received(300ms), std::nullopt);
  EXPECT_TRUE(boxes.seen().empty());
}

TEST(TerminalLink, OnlyTheLastMatchingWindowReceives) {
  Terminal first, second;
  WindowHandle last = 0;
  for (WindowHandle w : EnumTopLevelWindows()) {
    if (w == first.window() || w == second.window()) last = w;
  }
  ASSERT_NE(last, 0u);
  SendToTerminal(7600519);
  Terminal& winner = last == first.window() ? first : second;
  Terminal& loser = last == first.window() ? second : first;
  EXPECT_EQ(winner.Received(), "7600519");
  EXPECT_EQ(loser.Received(300ms), std::nullopt);
}

TEST(TerminalLink, WindowsThatDoNotMatch) {
  const std::string long_title = std::string(254, 'a') + "通达信";
  const std::string fits_title = std::string(200, 'a') + "通达信";
  struct Case {
    std::vector<std::string> args;
    bool matches;
  } cases[] = {
      {{"--title", "行情软件"}, false},
      {{"--class", "OtherTerminal"}, false},
      {{"--title", long_title}, false},  // past the 254th byte
      {{"--title", fits_title}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1].substr(0, 20));
    Terminal terminal(c.args);
    BoxCloser boxes;
    SendToTerminal(6000001);
    QApplication::processEvents();
    EXPECT_EQ(terminal.Received(c.matches ? 3000ms : 300ms).has_value(), c.matches);
    EXPECT_EQ(boxes.seen().size(), c.matches ? 0u : 1u);
  }
}

TEST(TerminalLink, WithoutATerminalEachDoubleClickShowsTheBoxOnce) {
  BoxCloser boxes;
  auto table = MakeBoardTable();
  WriteTableHeader(*table);
  table->SetCellData(1, 1, kDataText, Text("600519"));
  table->SetFocusCell(1, 1);
  OnTableDoubleClicked(*table);
  OnTableDoubleClicked(*table);
  ASSERT_EQ(boxes.seen().size(), 2u);
  EXPECT_EQ(boxes.seen()[0], "信息：|请打开通达信！");
  EXPECT_EQ(boxes.icons()[0], QMessageBox::NoIcon);
}

TEST(TerminalLink, UnderAWindowManagerThatListsClients) {
  TempDir dir;
  ChildProcess xvfb(
      {"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-noreset", "-nolisten", "tcp"});
  auto number = xvfb.ReadLine(20s);
  ASSERT_TRUE(number);
  const std::string display = ":" + *number;
  const std::string previous = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  setenv("DISPLAY", display.c_str(), 1);
  {
    ChildProcess wm({"/usr/bin/openbox", "--sm-disable"}, {"DISPLAY=" + display});
    // Wait for the window manager to announce its client list.
    for (int i = 0; i < 250; ++i) {
      ChildProcess probe({"/usr/bin/xprop", "-root", "_NET_CLIENT_LIST"}, {"DISPLAY=" + display});
      auto line = probe.ReadLine(2s);
      if (line && line->find("window id") != std::string::npos) break;
      std::this_thread::sleep_for(20ms);
    }
    Terminal terminal;
    ASSERT_TRUE(terminal.Listed());
    SendToTerminal(7600519);
    EXPECT_EQ(terminal.Received(), "7600519");
  }
  setenv("DISPLAY", previous.c_str(), 1);
}

}  // namespace
