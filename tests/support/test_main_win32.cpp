// The tests' main (limitup_test_main) on Windows, for tests that need the
// script component: the system's script control, reachable under both of the
// program's ProgIDs.
#include <gtest/gtest.h>

#include "script/strict_json_reader.h"

int main(int argc, char** argv) {
  com::RegisterScriptControl(StrictJsonReader());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
