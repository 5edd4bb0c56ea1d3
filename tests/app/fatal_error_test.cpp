#include "app/fatal_error.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "app/exit_hooks.h"
#include "platform/encoding.h"
#include "tests/support/child_process.h"
#include "tests/support/x_display.h"

namespace {

void ExitHookThatMustNotRun() { std::fputs("exit hook ran\n", stderr); }

// Shows the error box, closes it as a user would, and dies.
void FailToLoad() {
  RegisterExitHook(&ExitHookThatMustNotRun);
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (box && box->isVisible()) {
        std::fprintf(stderr, "box [%s] icon %d\n", box->windowTitle().toUtf8().constData(), int(box->icon()));
        box->done(QMessageBox::Ok);
      }
    }
  });
  closer.start(20);
  FatalError(Gbk("载入启动窗口失败"));
}

TEST(FatalError, ShowsTheErrorBoxAndEndsWithMinusOneWithoutExitHooks) {
  SKIP_WITHOUT_X_DISPLAY();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FailToLoad(), testing::ExitedWithCode(255),
              "运行时出错!\n错误信息：载入启动窗口失败\nbox \\[错误\\] icon 3\n$");
}

// The real board where Qt cannot open a display: the window cannot be loaded,
// no box can be shown, and the reason goes to stderr instead of an abort.
TEST(FatalError, WithoutADisplayTheBoardSaysWhyOnStderrAndEndsWithMinusOne) {
  struct Case {
    const char* name;
    std::vector<std::string> display;  // arguments of env(1)
    const char* reason;
  } cases[] = {
      {"DISPLAY not set", {"-u", "DISPLAY"}, "the display could not be opened (DISPLAY is not set)"},
      {"no X server there", {"DISPLAY=:59999"}, "the display could not be opened (DISPLAY=:59999)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv{"/usr/bin/env"};
    argv.insert(argv.end(), c.display.begin(), c.display.end());
    argv.insert(argv.end(), {"QT_QPA_PLATFORM=xcb", "/bin/sh", "-c", "exec \"$0\" 2>&1", BinaryPath("limitup-board")});
    ChildProcess board(argv);
    std::string output;
    while (std::optional<std::string> line = board.ReadLine(std::chrono::seconds(20))) output += *line + "\n";
    EXPECT_EQ(board.Wait(std::chrono::seconds(20)), 255) << output;
    EXPECT_NE(output.find("运行时出错!\n错误信息：载入启动窗口失败\nlimitup-board: no error box: " +
                          std::string(c.reason) + "\n"),
              std::string::npos)
        << output;
  }
}

}  // namespace
