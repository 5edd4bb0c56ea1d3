#include "grid/grid_geometry.h"

#include <gtest/gtest.h>

#include "app/board_table.h"

namespace {

TEST(GridGeometry, CellsAndDividersUnderPoints) {
  auto t = MakeBoardTable();
  WriteTableHeader(*t);  // widths 60, 70, 50, ...; rows 24 high
  struct Case {
    ScrollOffset offset;
    int x, y;
    int row, column, column_divider, row_divider;
  } cases[] = {
      {{}, 5, 5, 0, 0, -1, -1},        {{}, 65, 30, 1, 1, -1, -1},
      {{}, 131, 10, 0, 2, 1, -1},       // right edge of column 1 at x = 130, in the header
      {{}, 131, 40, 1, 2, -1, -1},      // the same edge below the header grabs nothing
      {{}, 10, 47, 1, 0, -1, 1},        // bottom edge of row 1 at y = 48, in the fixed column
      {{70, 0}, 65, 30, 1, 2, -1, -1},  // scrolled: column 2 now starts where column 1 did
      {{70, 0}, 10, 30, 1, 0, -1, -1},  // the fixed column does not scroll
      {{0, 24}, 65, 30, 2, 1, -1, -1}, {{}, 5000, 5, -1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " scrolled " << c.offset.x << "," << c.offset.y);
    GridHit hit = HitTest(*t, c.offset, c.x, c.y);
    EXPECT_EQ(hit.row, c.row);
    EXPECT_EQ(hit.column, c.column);
    EXPECT_EQ(hit.column_divider, c.column_divider);
    EXPECT_EQ(hit.row_divider, c.row_divider);
  }
}

TEST(GridGeometry, ScrollingBringsACellIntoView) {
  auto t = MakeBoardTable();
  WriteTableHeader(*t);
  for (int i = 0; i < 40; ++i) t->InsertRow();
  ScrollOffset to = ScrollToShow(*t, {}, 30, 7, 400, 200);
  PixelRect cell = CellRect(*t, to, 30, 7);
  EXPECT_GE(cell.y, FixedHeight(*t));
  EXPECT_LE(cell.y + cell.height, 200);
  EXPECT_GE(cell.x, FixedWidth(*t));
  EXPECT_EQ(TotalWidth(*t), 60 + 70 + 50 + 70 + 80 + 150 + 150 + 2000);
  ScrollOffset back = ScrollToShow(*t, to, 1, 1, 400, 200);
  EXPECT_EQ(back.y, 0);
  EXPECT_EQ(back.x, 0);
}

}  // namespace
