// The layout rule (app/main_window_layout.h): the table's size from the window's outer size and the button's height.
#include "app/main_window_layout.h"

#include <algorithm>

int ClampControlSize(int size) { return std::clamp(size, 0, kMaxControlSize); }

TableSize TableSizeForWindow(int window_width, int window_height, int button_height) {
  return {ClampControlSize(window_width - 20), ClampControlSize(window_height - button_height - 20)};
}
