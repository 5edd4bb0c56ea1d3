// Test entry point for window tests that run on an X server of their own, so
// each can pick its window manager without disturbing the shared display.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/script_control.h"
#include "tests/app/x_desktop.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  PrivateXServer server;
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  com::RegisterScriptControl();
  return RUN_ALL_TESTS();
}
