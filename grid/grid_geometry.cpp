#include "grid/grid_geometry.h"

#include <algorithm>

namespace {

int64_t ColumnLeft(const GridModel& grid, ScrollOffset offset, int32_t column) {
  int64_t x = 0;
  for (int32_t c = 0; c < column && c < grid.ColumnCount(); ++c) x += grid.ColumnWidth(c);
  return column >= grid.FixedColumnCount() ? x - offset.x : x;
}

int64_t RowTop(const GridModel& grid, ScrollOffset offset, int32_t row) {
  int64_t y = 0;
  for (int32_t r = 0; r < row && r < grid.RowCount(); ++r) y += grid.RowHeight(r);
  return row >= grid.FixedRowCount() ? y - offset.y : y;
}

}  // namespace

int64_t FixedWidth(const GridModel& grid) {
  int64_t w = 0;
  for (int32_t c = 0; c < grid.FixedColumnCount(); ++c) w += grid.ColumnWidth(c);
  return w;
}

int64_t FixedHeight(const GridModel& grid) {
  int64_t h = 0;
  for (int32_t r = 0; r < grid.FixedRowCount(); ++r) h += grid.RowHeight(r);
  return h;
}

int64_t TotalWidth(const GridModel& grid) { return ColumnLeft(grid, {}, grid.ColumnCount()); }
int64_t TotalHeight(const GridModel& grid) { return RowTop(grid, {}, grid.RowCount()); }

PixelRect CellRect(const GridModel& grid, ScrollOffset offset, int32_t row, int32_t column) {
  return {ColumnLeft(grid, offset, column), RowTop(grid, offset, row), grid.ColumnWidth(column), grid.RowHeight(row)};
}

GridHit HitTest(const GridModel& grid, ScrollOffset offset, int64_t x, int64_t y) {
  GridHit hit;
  int64_t fixed_w = FixedWidth(grid), fixed_h = FixedHeight(grid);
  // Columns: fixed ones at their place, the others shifted left by the scroll.
  int64_t left = 0;
  for (int32_t c = 0; c < grid.ColumnCount(); ++c) {
    int64_t start = c < grid.FixedColumnCount() ? left : left - offset.x;
    int64_t end = start + grid.ColumnWidth(c);
    bool visible = c < grid.FixedColumnCount() || end > fixed_w;
    if (visible && x >= std::max(start, c < grid.FixedColumnCount() ? start : fixed_w) && x < end) hit.column = c;
    if (visible && y < fixed_h && std::abs(x - end) <= kDividerGrip) hit.column_divider = c;
    left += grid.ColumnWidth(c);
  }
  int64_t top = 0;
  for (int32_t r = 0; r < grid.RowCount(); ++r) {
    int64_t start = r < grid.FixedRowCount() ? top : top - offset.y;
    int64_t end = start + grid.RowHeight(r);
    bool visible = r < grid.FixedRowCount() || end > fixed_h;
    if (visible && y >= std::max(start, r < grid.FixedRowCount() ? start : fixed_h) && y < end) hit.row = r;
    if (visible && x < fixed_w && std::abs(y - end) <= kDividerGrip) hit.row_divider = r;
    top += grid.RowHeight(r);
  }
  if (hit.row < 0 || hit.column < 0) hit.row = hit.column = -1;
  return hit;
}

ScrollOffset ScrollToShow(const GridModel& grid, ScrollOffset offset, int32_t row, int32_t column,
                          int64_t viewport_width, int64_t viewport_height) {
  if (!grid.CellExists(row, column)) return offset;
  PixelRect cell = CellRect(grid, {}, row, column);
  int64_t fixed_w = FixedWidth(grid), fixed_h = FixedHeight(grid);
  if (column >= grid.FixedColumnCount()) {
    // A cell wider than the view shows its left edge.
    if (cell.x + cell.width - offset.x > viewport_width) offset.x = cell.x + cell.width - viewport_width;
    if (cell.x - offset.x < fixed_w) offset.x = cell.x - fixed_w;
  }
  if (row >= grid.FixedRowCount()) {
    if (cell.y + cell.height - offset.y > viewport_height) offset.y = cell.y + cell.height - viewport_height;
    if (cell.y - offset.y < fixed_h) offset.y = cell.y - fixed_h;
  }
  offset.x = std::max<int64_t>(0, offset.x);
  offset.y = std::max<int64_t>(0, offset.y);
  return offset;
}
