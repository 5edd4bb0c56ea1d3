// The tests' main (limitup_test_main) on Linux, for tests that need a Qt
// application or the script component (widgets on the display given by
// DISPLAY). Without a display the application runs on Qt's offscreen platform,
// so that the tests that need no window still run; those that need one skip
// (tests/support/x_display.h).
#include <gtest/gtest.h>

#include <QApplication>

#include "script/strict_json_reader.h"
#include "tests/support/x_display.h"

int main(int argc, char** argv) {
  if (!HasXDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  com::RegisterScriptControl(StrictJsonReader());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
