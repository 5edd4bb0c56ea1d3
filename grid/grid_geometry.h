// Where the cells of a grid are drawn and which cell or divider lies under a
// point, for a grid scrolled by a pixel offset. Plain arithmetic, no toolkit.
#pragma once

#include <cstdint>

#include "grid/grid_model.h"

struct PixelRect {
  int64_t x = 0, y = 0, width = 0, height = 0;
  bool Contains(int64_t px, int64_t py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

struct ScrollOffset {
  int64_t x = 0;  // pixels of the non-fixed columns scrolled out to the left
  int64_t y = 0;  // pixels of the non-fixed rows scrolled out at the top
};

struct GridHit {
  int32_t row = -1;
  int32_t column = -1;
  int32_t column_divider = -1;  // the column whose right edge is under the point
  int32_t row_divider = -1;     // the row whose bottom edge is under the point
};

// Pixels either side of a divider that grab it.
constexpr int kDividerGrip = 3;

int64_t FixedWidth(const GridModel& grid);
int64_t FixedHeight(const GridModel& grid);
int64_t TotalWidth(const GridModel& grid);
int64_t TotalHeight(const GridModel& grid);
PixelRect CellRect(const GridModel& grid, ScrollOffset offset, int32_t row, int32_t column);
// Dividers are reported only inside the fixed rows (column dividers) and the
// fixed columns (row dividers), where the user grabs them.
GridHit HitTest(const GridModel& grid, ScrollOffset offset, int64_t x, int64_t y);
// The scroll offset that brings a cell fully into a viewport of the given size.
ScrollOffset ScrollToShow(const GridModel& grid, ScrollOffset offset, int32_t row, int32_t column,
                          int64_t viewport_width, int64_t viewport_height);
