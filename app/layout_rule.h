// The rule that keeps the table fitted to the main window: computed from the
// window's outer size and the fetch button's height, clamped to 0..32627.
#pragma once

struct TableSize {
  int width = 0;
  int height = 0;
};

constexpr int kMaxControlSize = 32627;

int ClampControlSize(int size);
TableSize TableSizeForWindow(int window_width, int window_height, int button_height);
