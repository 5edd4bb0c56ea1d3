// Test entry point for the script host's tests on Windows: the system's
// script-control component, reachable under both of the program's ProgIDs.
#include <gtest/gtest.h>

#include "platform/script_control.h"

int main(int argc, char** argv) {
  com::RegisterScriptControl();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
