/*
 * Checks two small rules without opening a window: how large the table is for a given window size,
 * and in what order and how often exit hooks run.
 */
#include <gtest/gtest.h>

#include "app/exit_hooks.h"
#include "app/main_window_layout.h"

namespace {

// The table is 20 narrower and 52 lower than the window: 958x423 gives 938x371. 19x51 would go
// negative and gives 0x0, and 40000 is capped at 32627 both ways.
TEST(LayoutRule, TableFollowsTheOuterWindowSize) {
  struct Case {
    int width, height;
    TableSize table;
  } cases[] = {
      {958, 423, {938, 371}}, {1920, 1080, {1900, 1028}}, {0, 0, {0, 0}},  // minimised
      {30, 60, {10, 8}},      {19, 51, {0, 0}},           {40000, 40000, {32627, 32627}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    TableSize t = TableSizeForWindow(c.width, c.height, 32);
    EXPECT_EQ(t.width, c.table.width);
    EXPECT_EQ(t.height, c.table.height);
  }
}

// The hooks take and return nothing, so they leave their trace here.
std::vector<int> order;
void HookA() { order.push_back(1); }
void HookB() { order.push_back(2); }

TEST(ExitHooks, RunOnceInRegistrationOrderWithoutDuplicates) {
  RegisterExitHook(&HookB);
  RegisterExitHook(&HookA);
  RegisterExitHook(&HookB);
  RunExitHooks();
  // The second run must add nothing, and the repeated HookB keeps its first place, hence {2, 1}.
  RunExitHooks();
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

}  // namespace
