#include "app/fatal_error.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "app/exit_hooks.h"
#include "platform/encoding.h"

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
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FailToLoad(), testing::ExitedWithCode(255),
              "运行时出错!\n错误信息：载入启动窗口失败\nbox \\[错误\\] icon 3\n$");
}

}  // namespace
