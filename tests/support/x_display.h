// Whether the tests have an X display, and the skip of a test that needs one.
#pragma once

#include <cstdlib>

inline bool HasXDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

// In a test or its fixture's SetUp: skips, with the reason, without an X display.
#define SKIP_WITHOUT_X_DISPLAY() \
  if (!HasXDisplay()) GTEST_SKIP() << "needs an X display, and DISPLAY is not set"
