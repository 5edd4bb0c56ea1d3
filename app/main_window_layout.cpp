// The layout rule (app/main_window_layout.h): the table's size from the window's outer size and the button's height.
#include "app/main_window_layout.h"

#include <algorithm>

int ClampControlSize(int size) { return std::clamp(size, 0, kMaxControlSize); }

TableSize TableSizeForWindow(int window_width, int window_height, int button_height, int client_width,
                             int client_height) {
  const ControlPlace& place = kTableLayout.place;
  const int margin = place.left;
  return {ClampControlSize(std::min(window_width - 20, client_width - place.left - margin)),
          ClampControlSize(std::min(window_height - button_height - 20, client_height - place.top - margin))};
}
