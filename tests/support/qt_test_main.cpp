// Test entry point for tests that need a Qt application (widgets on the
// display given by DISPLAY).
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/script_control.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  com::RegisterScriptControl();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
