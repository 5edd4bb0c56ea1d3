#include "grid/merged_ranges.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A range cut to the grid; empty when nothing of it lies inside.
struct Span {
  int32_t top, left, bottom, right;
  bool empty() const { return top > bottom || left > right; }
  bool Contains(int32_t row, int32_t column) const {
    return row >= top && row <= bottom && column >= left && column <= right;
  }
};

Span InsideGrid(const MergedRange& m, const Table& grid) {
  return {std::max(0, m.top), std::max(0, m.left), std::min(m.bottom, grid.RowCount() - 1),
          std::min(m.right, grid.ColumnCount() - 1)};
}

// Index of cell (row, column) in a row-major array.
size_t CellIndex(const Table& grid, int32_t row, int32_t column) {
  return static_cast<size_t>(row) * static_cast<size_t>(grid.ColumnCount()) + static_cast<size_t>(column);
}

// For every cell, row-major, the last range in the list that covers it and
// whose master exists, or -1. The ranges are painted from the last to the
// first; along each line of the grid's shorter side a union-find of "next
// position not yet painted" skips what later ranges took, so every cell is
// painted once and every range costs one find per line it spans.
std::vector<int32_t> LastCoveringRange(const Table& grid) {
  const int32_t rows = grid.RowCount(), columns = grid.ColumnCount();
  const bool by_rows = rows <= columns;
  const size_t length = static_cast<size_t>(by_rows ? columns : rows) + 1;  // one sentinel per line
  std::vector<int32_t> owner(static_cast<size_t>(rows) * static_cast<size_t>(columns), -1);
  std::vector<int32_t> next(static_cast<size_t>(by_rows ? rows : columns) * length);
  for (size_t i = 0; i < next.size(); ++i) next[i] = static_cast<int32_t>(i % length);
  auto find = [](int32_t* line, int32_t p) {
    while (line[p] != p) p = line[p] = line[line[p]];
    return p;
  };
  const std::vector<MergedRange>& ranges = grid.merged_ranges;
  for (size_t k = ranges.size(); k-- > 0;) {
    const Span s = InsideGrid(ranges[k], grid);
    if (s.empty() || !grid.CellExists(ranges[k].master_row, ranges[k].master_column)) continue;
    const int32_t first_line = by_rows ? s.top : s.left, last_line = by_rows ? s.bottom : s.right;
    const int32_t from = by_rows ? s.left : s.top, to = by_rows ? s.right : s.bottom;
    for (int32_t l = first_line; l <= last_line; ++l) {
      int32_t* line = next.data() + static_cast<size_t>(l) * length;
      for (int32_t p = find(line, from); p <= to; p = find(line, p)) {
        owner[by_rows ? CellIndex(grid, l, p) : CellIndex(grid, p, l)] = static_cast<int32_t>(k);
        line[p] = p + 1;
      }
    }
  }
  return owner;
}

struct MasterAttributes {
  LogFont font;
  uint32_t text_colour, background, format;
  int32_t picture_inset, masked;
  bool HeldBy(const Cell& cell) const {
    return std::memcmp(&cell.font, &font, sizeof font) == 0 && cell.text_colour == text_colour &&
           cell.background == background && cell.format == format && cell.picture_inset == picture_inset &&
           cell.masked == masked;
  }
};

}  // namespace

void MarkMergedRanges(Table& grid) {
  const int32_t rows = grid.RowCount(), columns = grid.ColumnCount();
  if (grid.merged_ranges.empty() || rows == 0 || columns == 0) return;
  // A two-dimensional difference array: +1 over each range, -1 at each
  // range's master when the range holds it, so that after the prefix sums a
  // cell's count is the number of ranges covering it as a non-master cell.
  const size_t width = static_cast<size_t>(columns) + 1;
  std::vector<int32_t> count((static_cast<size_t>(rows) + 1) * width, 0);
  auto add = [&](int32_t top, int32_t left, int32_t bottom, int32_t right, int32_t v) {
    count[top * width + left] += v;
    count[top * width + right + 1] -= v;
    count[(bottom + 1) * width + left] -= v;
    count[(bottom + 1) * width + right + 1] += v;
  };
  for (const MergedRange& m : grid.merged_ranges) {
    const Span s = InsideGrid(m, grid);
    if (s.empty()) continue;
    add(s.top, s.left, s.bottom, s.right, 1);
    if (s.Contains(m.master_row, m.master_column)) {
      grid.MutableCellAt(m.master_row, m.master_column).merge_master = 1;
      add(m.master_row, m.master_column, m.master_row, m.master_column, -1);
    }
  }
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < columns; ++c) {
      int32_t& v = count[r * width + c];
      if (c > 0) v += count[r * width + c - 1];
      if (r > 0) v += count[(r - 1) * width + c];
      if (r > 0 && c > 0) v -= count[(r - 1) * width + c - 1];
      if (v > 0) grid.MarkMerged(r, c);
    }
  }
}

void ApplyMergedRanges(Table& grid) {
  const std::vector<MergedRange>& ranges = grid.merged_ranges;
  if (ranges.empty()) return;
  std::vector<MasterAttributes> masters(ranges.size());
  for (size_t k = 0; k < ranges.size(); ++k) {
    if (!grid.CellExists(ranges[k].master_row, ranges[k].master_column)) continue;
    const Cell& m = grid.CellAt(ranges[k].master_row, ranges[k].master_column);
    masters[k] = {m.font, m.text_colour, m.background, m.format, m.picture_inset, m.masked};
  }
  const std::vector<int32_t> owner = LastCoveringRange(grid);
  for (int32_t r = 0; r < grid.RowCount(); ++r) {
    for (int32_t c = 0; c < grid.ColumnCount(); ++c) {
      int32_t k = owner[CellIndex(grid, r, c)];
      if (k < 0) continue;
      const MasterAttributes& m = masters[static_cast<size_t>(k)];
      if (m.HeldBy(grid.CellAt(r, c))) continue;  // a blank cell that already looks so stays blank
      Cell& cell = grid.MutableCellAt(r, c);
      cell.font = m.font;
      cell.text_colour = m.text_colour;
      cell.background = m.background;
      cell.format = m.format;
      cell.picture_inset = m.picture_inset;
      cell.masked = m.masked;
    }
  }
}
