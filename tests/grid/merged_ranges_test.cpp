// Merged ranges: which cells a load marks and what SetAlignment hands on, on
// small grids with literal expectations and on random ranges against a
// cell-by-cell walk of every range.
#include "grid/merged_ranges.h"

#include <gtest/gtest.h>

#include <random>

#include "grid/grid_model.h"

namespace {

Table Grid(int32_t rows, int32_t columns, std::vector<MergedRange> ranges) {
  Table g;
  g.SetRowCount(rows);
  g.SetColumnCount(columns);
  g.merged_ranges = std::move(ranges);
  return g;
}

// One letter per cell, a row per line: M master, m master and merged, x merged, . neither.
std::string Marks(const Table& g) {
  std::string out;
  for (int32_t r = 0; r < g.RowCount(); ++r) {
    for (int32_t c = 0; c < g.ColumnCount(); ++c) {
      // The two marks are kept apart, in merge_master and in the state word, because one cell can
      // be the master of one range and covered by another.
      const Cell& cell = g.CellAt(r, c);
      bool merged = cell.state & kStateMerged;
      out += cell.merge_master ? (merged ? 'm' : 'M') : merged ? 'x' : '.';
    }
    out += '\n';
  }
  return out;
}

// Marks add up over the ranges: (2, 3) is covered by the first range and is master of the second,
// so it reads m. A range is cut to the grid, so rows -5 to 0 and columns -5 to 1 leave Mx. A
// master outside its own range gets no mark, and a range whose bottom is above its top marks
// nothing.
TEST(MergedRanges, MarksMastersAndCoveredCells) {
  struct Case {
    const char* name;
    std::vector<MergedRange> ranges;  // master row, column, top, left, bottom, right
    const char* marks;
  } cases[] = {
      {"one range", {{1, 1, 1, 1, 2, 3}}, ".....\n.Mxx.\n.xxx.\n.....\n"},
      {"a master inside an earlier range", {{1, 1, 1, 1, 2, 3}, {2, 3, 2, 3, 3, 4}}, ".....\n.Mxx.\n.xxmx\n...xx\n"},
      {"cut at the grid's edges", {{3, 3, 3, 3, 10, 10}, {0, 0, -5, -5, 0, 1}}, "Mx...\n.....\n.....\n...Mx\n"},
      {"master outside its range", {{0, 0, 0, 4, 1, 4}}, "....x\n....x\n.....\n.....\n"},
      {"empty and outside ranges",
       {{1, 1, 2, 2, 1, 1}, {9, 9, 9, 9, 9, 9}, {0, 0, -3, 0, -1, 4}},
       ".....\n.....\n.....\n.....\n"},
      {"the same range twice", {{0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 1}}, "Mx...\n.....\n.....\n.....\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table g = Grid(4, 5, c.ranges);
    MarkMergedRanges(g);
    EXPECT_EQ(Marks(g), c.marks);
  }
}

TEST(MergedRanges, AlignmentHandsOnTheMastersAttributes) {
  GridModel g;
  g.AdoptTable(Grid(4, 5, {{0, 0, 0, 0, 1, 1}, {2, 2, 1, 1, 2, 2}, {3, 4, 3, 4, 3, 4}, {9, 9, 3, 0, 3, 1}}));
  // Text colour is background plus one, so the checks below can work it out from the background.
  auto paint = [&](int32_t r, int32_t c, uint32_t colour, int32_t inset) {
    g.MutableCellAt(r, c).background = colour;
    g.MutableCellAt(r, c).text_colour = colour + 1;
    g.MutableCellAt(r, c).picture_inset = inset;
  };
  paint(0, 0, 0x100, 1);
  paint(2, 2, 0x200, 2);
  paint(1, 1, 0x300, 3);  // inside both of the first two ranges
  g.MutableCellAt(0, 0).font.weight = 700;
  g.MutableCellAt(2, 2).masked = 1;
  ASSERT_TRUE(g.SetAlignment(0, 0, 3, 4, 2));  // every format becomes 0x825 first
  // Only (2, 2) gets 0x826 by hand, and the next call aligns only (3, 3). When (1, 1), (1, 2) and
  // (2, 1) then show 0x826, that call has handed on the attributes of a range it does not touch.
  g.MutableCellAt(2, 2).format = 0x826;
  ASSERT_TRUE(g.SetAlignment(3, 3, 3, 3, 3));

  // Cells of the second range take (2, 2), the later range; (0, 0)'s range keeps the rest of its cells.
  struct Expect {
    int32_t row, column;
    uint32_t background, format;
    int32_t inset, masked, weight;
  } cells[] = {
      {0, 0, 0x100, 0x825, 1, 0, 700},          {0, 1, 0x100, 0x825, 1, 0, 700},
      {1, 0, 0x100, 0x825, 1, 0, 700},          {1, 1, 0x200, 0x826, 2, 1, 400},
      {2, 1, 0x200, 0x826, 2, 1, 400},          {1, 2, 0x200, 0x826, 2, 1, 400},
      {2, 2, 0x200, 0x826, 2, 1, 400},          {2, 3, kDefaultColour, 0x825, 9, 0, 400},
      {3, 0, kDefaultColour, 0x825, 9, 0, 400},  // its master does not exist
      {3, 3, kDefaultColour, 0x826, 9, 0, 400},
  };
  for (const Expect& e : cells) {
    SCOPED_TRACE(testing::Message() << e.row << "," << e.column);
    const Cell& cell = g.CellAt(e.row, e.column);
    EXPECT_EQ(cell.background, e.background);
    EXPECT_EQ(cell.text_colour, e.background == kDefaultColour ? kDefaultColour : e.background + 1);
    EXPECT_EQ(cell.format, e.format);
    EXPECT_EQ(cell.picture_inset, e.inset);
    EXPECT_EQ(cell.masked, e.masked);
    EXPECT_EQ(cell.font.weight, e.weight);
  }
}

// Random ranges, partly outside the grid, on tall, wide and square grids.
TEST(MergedRanges, RandomRangesMatchAWalkOfEveryCell) {
  std::mt19937 random(12);
  // Both ends are included. The fixed seed repeats the same grids on each run with the same
  // standard library.
  auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  for (int round = 0; round < 300; ++round) {
    const int32_t rows = pick(1, 9), columns = pick(1, 9);
    std::vector<MergedRange> ranges(static_cast<size_t>(pick(0, 7)));
    for (MergedRange& m : ranges) {
      // Each bound may fall outside the grid, and a top may exceed its bottom: with 3 rows, the
      // top is -2 to 3 and the bottom -1 to 4.
      m = {pick(-1, rows),    pick(-1, columns),  pick(-2, rows),
           pick(-2, columns), pick(-1, rows + 1), pick(-1, columns + 1)};
    }
    Table g = Grid(rows, columns, ranges);
    for (int32_t r = 0; r < rows; ++r) {
      // With at most 9 columns, row * 16 + column is unique, so a background names the cell it
      // came from: 35 is (2, 3).
      for (int32_t c = 0; c < columns; ++c) g.MutableCellAt(r, c).background = static_cast<uint32_t>(r * 16 + c);
    }
    Table expected = g;
    for (const MergedRange& m : ranges) {
      // A missing master hands on nothing, but its range is still marked.
      bool master_exists = expected.CellExists(m.master_row, m.master_column);
      for (int32_t r = m.top; r <= m.bottom; ++r) {
        for (int32_t c = m.left; c <= m.right; ++c) {
          if (!expected.CellExists(r, c)) continue;
          Cell& cell = expected.MutableCellAt(r, c);
          if (r == m.master_row && c == m.master_column) {
            cell.merge_master = 1;
          } else {
            cell.state |= kStateMerged;
          }
          // The colour is worked out from the master's position, not read from its cell, which an
          // earlier range may have repainted. If (1, 1) has taken 0 from (0, 0), a later range
          // with master (1, 1) still hands on 17. Going through the ranges in order lets the later
          // one win where they overlap.
          if (master_exists) cell.background = static_cast<uint32_t>(m.master_row * 16 + m.master_column);
        }
      }
    }
    MarkMergedRanges(g);
    ApplyMergedRanges(g);
    SCOPED_TRACE(testing::Message() << "round " << round << ", " << rows << " x " << columns);
    EXPECT_EQ(Marks(g), Marks(expected));
    for (int32_t r = 0; r < rows; ++r) {
      for (int32_t c = 0; c < columns; ++c) ASSERT_EQ(g.CellAt(r, c).background, expected.CellAt(r, c).background);
    }
  }
}

}  // namespace
