// Test entry point for window tests that run on an X server of their own, so
// each can pick its window manager without disturbing the shared display.
#include <gtest/gtest.h>

#include <QApplication>

#include "script/strict_json_reader.h"
#include "tests/app/x_desktop.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  PrivateXServer server;
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  com::RegisterScriptControl(StrictJsonReader());
  return RUN_ALL_TESTS();
}
