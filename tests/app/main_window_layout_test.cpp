#include "app/main_window_layout.h"

#include <gtest/gtest.h>

#include "app/exit_hooks.h"

namespace {

// The outer size gives the size, the client area cuts it 8 pixels inside its
// right and bottom edges (the table's left is 8, its top 56).
TEST(LayoutRule, TableFollowsTheOuterWindowSizeWithinTheClientArea) {
  struct Case {
    int width, height, client_width, client_height;
    TableSize table;
  } cases[] = {
      {958, 423, 946, 388, {930, 324}},       // a frame of 6 pixels a side and a title bar of 23
      {958, 423, 958, 423, {938, 359}},       // no frame: the height is cut, the width fits
      {958, 423, 2000, 2000, {938, 371}},     // a client area larger than the window: the rule alone
      {1920, 1080, 1908, 1045, {1892, 981}},  //
      {0, 0, 0, 0, {0, 0}},                   // minimised
      {30, 60, 30, 60, {10, 0}},              //
      {19, 51, 19, 51, {0, 0}},               //
      {40000, 40000, 40000, 40000, {32627, 32627}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " in " << c.client_width << "x"
                                    << c.client_height);
    TableSize t = TableSizeForWindow(c.width, c.height, 32, c.client_width, c.client_height);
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
