/*
 * Converts between cell indexes and pixels for a grid whose leading rows and columns are fixed.
 * Positions are summed from the first item on each call and nothing is cached, so a new size
 * counts at once and the cost grows with the index. Drawing and hit testing share one rule: fixed
 * items ignore the scroll offset, the rest are shifted back by it. Viewport and offset come from
 * the caller, and a changed offset is handed back as a value.
 */
#include "grid/grid_geometry.h"

#include <algorithm>

namespace {

// With widths 50, 80, 80, one fixed column and a scroll of 30, column 2 starts at 130 - 30 = 100
// while column 0 stays at 0.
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

// An index equal to the count sums every column, and the zero offset leaves that sum unshifted.
int64_t TotalWidth(const GridModel& grid) { return ColumnLeft(grid, {}, grid.ColumnCount()); }
int64_t TotalHeight(const GridModel& grid) { return RowTop(grid, {}, grid.RowCount()); }

PixelRect CellRect(const GridModel& grid, ScrollOffset offset, int32_t row, int32_t column) {
  return {ColumnLeft(grid, offset, column), RowTop(grid, offset, row), grid.ColumnWidth(column), grid.RowHeight(row)};
}

namespace {

// One axis of a hit test: the item under `pos` and the divider within grip of
// it. Fixed items stay in place; the others are shifted back by `scroll` and
// hidden under the fixed band. Dividers count only where `in_fixed_band`.
struct AxisHit {
  int32_t item = -1;
  int32_t divider = -1;
};

AxisHit HitAxis(int32_t count, int32_t fixed, int32_t (GridModel::*size)(int32_t) const, const GridModel& grid,
                int64_t pos, int64_t scroll, int64_t fixed_extent, bool in_fixed_band) {
  AxisHit hit;
  int64_t edge = 0;
  for (int32_t i = 0; i < count; ++i) {
    bool is_fixed = i < fixed;
    int64_t start = is_fixed ? edge : edge - scroll;
    int64_t end = start + (grid.*size)(i);
    bool visible = is_fixed || end > fixed_extent;
    // A column partly under the fixed band answers only for its uncovered part: with a band of 50,
    // one spanning 30 to 110 is hit from 50 to 109.
    if (visible && pos >= (is_fixed ? start : std::max(start, fixed_extent)) && pos < end) hit.item = i;
    // The last match wins. A zero-width column shares its right edge with its left neighbour, so
    // it is the one grabbed and can be widened again.
    if (visible && in_fixed_band && std::abs(pos - end) <= kDividerGrip) hit.divider = i;
    edge += (grid.*size)(i);
  }
  return hit;
}

}  // namespace

GridHit HitTest(const GridModel& grid, ScrollOffset offset, int64_t x, int64_t y) {
  int64_t fixed_w = FixedWidth(grid), fixed_h = FixedHeight(grid);
  AxisHit column = HitAxis(grid.ColumnCount(), grid.FixedColumnCount(), &GridModel::ColumnWidth, grid, x, offset.x,
                           fixed_w, y < fixed_h);
  AxisHit row =
      HitAxis(grid.RowCount(), grid.FixedRowCount(), &GridModel::RowHeight, grid, y, offset.y, fixed_h, x < fixed_w);
  GridHit hit;
  hit.column_divider = column.divider;
  hit.row_divider = row.divider;
  if (row.item >= 0 && column.item >= 0) {
    hit.row = row.item;
    hit.column = column.item;
  }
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
    // Runs second so that it overrides the right-edge test: view 300, band 50, cell at 400 with
    // width 300 gives offset 400 first, then 350, which draws the cell at 50.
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
