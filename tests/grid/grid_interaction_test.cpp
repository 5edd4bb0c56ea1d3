// The toolkit-free half of the on-screen table: what pointer, keys, scroll bars
// and the in-place editor do to the model and the view, and the paint plan.
#include "grid/grid_interaction.h"

#include <gtest/gtest.h>

#include "app/board_table.h"
#include "grid/grid_paint.h"
#include "platform/encoding.h"

namespace {

// The board's table after the window-created handler: columns 60, 70, 50, 70,
// 80, 150, 150, 2000 wide (2630 in all), rows 24 high, row 0 and column 0 fixed.
std::shared_ptr<GridModel> BoardTable(int extra_rows = 0) {
  auto t = MakeBoardTable();
  WriteTableHeader(*t);
  for (int i = 0; i < extra_rows; ++i) t->InsertRow();
  return t;
}

TEST(GridInteraction, ScrollRangesAndActionsStayWithinTheTable) {
  auto t = BoardTable(15);  // 20 rows: 480 pixels
  GridInteraction view(*t);
  view.SetViewportSize(400, 200);
  EXPECT_EQ(view.HorizontalRange().maximum, 2630 - 400);
  EXPECT_EQ(view.HorizontalRange().page, 400);
  EXPECT_EQ(view.VerticalRange().maximum, 480 - 200);
  EXPECT_EQ(view.VerticalRange().step, 24);
  struct Case {
    ScrollAxis axis;
    ScrollAction action;
    int64_t position;
    int64_t x, y;
  } cases[] = {
      {ScrollAxis::kVertical, ScrollAction::kLineForward, 0, 0, 24},
      {ScrollAxis::kVertical, ScrollAction::kPageForward, 0, 0, 224},
      {ScrollAxis::kVertical, ScrollAction::kPageForward, 0, 0, 280},  // stops at the end
      {ScrollAxis::kVertical, ScrollAction::kLineBack, 0, 0, 256},
      {ScrollAxis::kVertical, ScrollAction::kToStart, 0, 0, 0},
      {ScrollAxis::kVertical, ScrollAction::kLineBack, 0, 0, 0},  // stops at the start
      {ScrollAxis::kHorizontal, ScrollAction::kLineForward, 0, 20, 0},
      {ScrollAxis::kHorizontal, ScrollAction::kToEnd, 0, 2230, 0},
      {ScrollAxis::kHorizontal, ScrollAction::kToPosition, 99, 99, 0},
      {ScrollAxis::kHorizontal, ScrollAction::kToPosition, -5, 0, 0},
      {ScrollAxis::kVertical, ScrollAction::kToPosition, 1 << 30, 0, 280},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.axis) << " " << static_cast<int>(c.action));
    view.Scroll(c.axis, c.action, c.position);
    EXPECT_EQ(view.offset().x, c.x);
    EXPECT_EQ(view.offset().y, c.y);
  }
  // A table that shrinks under a scrolled view pulls the view back.
  view.Scroll(ScrollAxis::kVertical, ScrollAction::kToEnd);
  view.SetViewportSize(400, 460);
  EXPECT_EQ(view.offset().y, 20);
}

TEST(GridInteraction, PressFocusesDataCellsAndGrabsHeaderDividers) {
  auto t = BoardTable();
  GridInteraction view(*t);
  view.SetViewportSize(900, 300);
  EXPECT_FALSE(view.Press(60 + 70 + 10, 24 * 3 + 5));  // cell (3, 2)
  EXPECT_EQ(t->GetCursorRow(), 3);
  EXPECT_EQ(t->FocusColumn(), 2);
  EXPECT_FALSE(view.Press(10, 24 * 2 + 5));  // the fixed column takes no focus
  EXPECT_EQ(t->FocusColumn(), 2);

  EXPECT_TRUE(view.Press(130 + 2, 10));  // right edge of column 1, in the header
  EXPECT_EQ(t->FocusColumn(), 2);        // grabbing leaves the focus alone
  EXPECT_EQ(view.Move(130 + 2 + 25, 200), PointerShape::kResizeColumn);
  EXPECT_EQ(t->ColumnWidth(1), 95);
  view.Move(0, 200);
  EXPECT_EQ(t->ColumnWidth(1), 0);  // dragged past its left edge: no negative width
  view.Release();
  EXPECT_FALSE(view.IsDragging());

  EXPECT_TRUE(view.Press(30, 48 + 1));  // bottom edge of row 1, in the fixed column
  view.Move(30, 48 + 11);
  EXPECT_EQ(t->RowHeight(1), 34);
  view.Release();

  t->settings().column_resizing = false;
  EXPECT_EQ(view.Move(60 + 2, 10), PointerShape::kArrow);
  EXPECT_FALSE(view.Press(60 + 2, 10));
}

TEST(GridInteraction, KeysMoveTheFocusWithinTheDataArea) {
  auto t = BoardTable(20);  // 25 rows
  GridInteraction view(*t);
  view.SetViewportSize(500, 240);  // ten rows a page
  struct Case {
    GridKey key;
    int key_state;
    int32_t row, column;
  } cases[] = {
      {GridKey::kDown, 0, 1, 1},  // without a focus cell: the first data cell
      {GridKey::kRight, 0, 1, 2},       {GridKey::kTab, 0, 1, 3},         {GridKey::kUp, 0, 1, 3},
      {GridKey::kLeft, 0, 1, 2},        {GridKey::kLeft, 0, 1, 1},        {GridKey::kLeft, 0, 1, 1},
      {GridKey::kPageDown, 0, 11, 1},   {GridKey::kPageDown, 0, 21, 1},   {GridKey::kPageDown, 0, 24, 1},
      {GridKey::kPageUp, 0, 14, 1},     {GridKey::kEnd, 0, 14, 7},        {GridKey::kHome, 0, 14, 1},
      {GridKey::kEnd, kKeyCtrl, 24, 7}, {GridKey::kHome, kKeyCtrl, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.key) << " to " << c.row << "," << c.column);
    EXPECT_EQ(view.Key(c.key, c.key_state), GridKeyOutcome::kHandled);
    EXPECT_EQ(t->GetCursorRow(), c.row);
    EXPECT_EQ(t->FocusColumn(), c.column);
  }
  EXPECT_EQ(view.Key(GridKey::kOther, 0), GridKeyOutcome::kIgnored);
  EXPECT_EQ(view.Key(GridKey::kF2, 0), GridKeyOutcome::kStartEditor);
  EXPECT_EQ(view.Key(GridKey::kEnter, 0), GridKeyOutcome::kStartEditor);
}

TEST(GridInteraction, FocusMovesScrollTheFocusCellIntoView) {
  auto t = BoardTable(40);
  GridInteraction view(*t);
  view.SetViewportSize(500, 240);
  view.Key(GridKey::kEnd, kKeyCtrl);  // cell (44, 7): 2000 wide, wider than the view
  PixelRect cell = CellRect(*t, view.offset(), 44, 7);
  EXPECT_EQ(cell.x, 60);  // its left edge just right of the fixed column
  EXPECT_EQ(cell.y + cell.height, 240);
  view.Key(GridKey::kHome, kKeyCtrl);
  EXPECT_EQ(view.offset().x, 0);
  EXPECT_EQ(view.offset().y, 0);
}

// Whatever the key and wherever the view was, the focus cell ends whole in
// view (a cell wider than the view shows its left part).
TEST(GridInteraction, EveryKeyMoveLeavesTheFocusCellWholeInView) {
  struct Case {
    const char* name;
    int32_t from_row, from_column;
    ScrollOffset from_offset;
    GridKey key;
    int key_state;
    int32_t row, column;
  } cases[] = {
      {"down to the row below the view", 8, 1, {0, 0}, GridKey::kDown, 0, 9, 1},
      {"down to the last row", 43, 1, {0, 0}, GridKey::kDown, 0, 44, 1},
      {"up above the view", 10, 1, {0, 480}, GridKey::kUp, 0, 9, 1},
      {"page down", 1, 1, {0, 0}, GridKey::kPageDown, 0, 11, 1},
      {"page down past the end", 40, 1, {0, 0}, GridKey::kPageDown, 0, 44, 1},
      {"page up", 30, 1, {0, 900}, GridKey::kPageUp, 0, 20, 1},
      {"ctrl+end", 1, 1, {0, 0}, GridKey::kEnd, kKeyCtrl, 44, 7},
      {"ctrl+home", 44, 7, {2000, 900}, GridKey::kHome, kKeyCtrl, 1, 1},
      {"right into a column beyond the view", 3, 4, {0, 0}, GridKey::kRight, 0, 3, 5},
      {"left into a column under the fixed one", 3, 2, {300, 0}, GridKey::kLeft, 0, 3, 1},
      {"tab", 3, 5, {0, 0}, GridKey::kTab, 0, 3, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = BoardTable(40);  // rows 0 to 44
    GridInteraction view(*t);
    view.SetViewportSize(400, 240);  // the header and 9 data rows
    t->SetFocusCell(c.from_row, c.from_column);
    view.ScrollTo(c.from_offset);
    EXPECT_EQ(view.Key(c.key, c.key_state), GridKeyOutcome::kHandled);
    ASSERT_EQ(t->GetCursorRow(), c.row);
    ASSERT_EQ(t->FocusColumn(), c.column);
    PixelRect cell = CellRect(*t, view.offset(), c.row, c.column);
    EXPECT_GE(cell.x, FixedWidth(*t));
    EXPECT_GE(cell.y, FixedHeight(*t));
    EXPECT_LE(cell.y + cell.height, 240);
    if (cell.width <= 400 - FixedWidth(*t)) {
      EXPECT_LE(cell.x + cell.width, 400);
    }
  }
}

// The double-click acts on the data row under the pointer, on any column.
TEST(GridInteraction, DataRowAtThePointer) {
  auto t = BoardTable(40);
  GridInteraction view(*t);
  view.SetViewportSize(400, 240);
  struct Case {
    int64_t x, y;
    ScrollOffset offset;
    int32_t row;
  } cases[] = {
      {30, 24 * 2 + 12, {0, 0}, 2},          // the fixed 序号 column
      {95, 24 * 2 + 12, {0, 0}, 2},          // the code
      {390, 24 * 5 + 1, {300, 0}, 5},        // a scrolled column
      {30, 24 * 1 + 12, {0, 240}, 11},       // a scrolled row, the 序号 column
      {95, 12, {0, 0}, -1},                  // the header row
      {30, 12, {0, 240}, -1},                // the header's 序号, scrolled
      {95, 24 * 45 + 12, {0, 0}, -1},        // below the last row
      {2000 + 700, 24 * 2 + 12, {0, 0}, -1}  // right of the last column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    view.ScrollTo(c.offset);
    EXPECT_EQ(view.DataRowAt(c.x, c.y), c.row);
  }
}

// The editor covers only its cell's part in view, so that its caret, at the
// end of a long text, is where the user sees it.
TEST(GridInteraction, TheEditorStaysWithinTheView) {
  struct Case {
    const char* name;
    int32_t row, column;
    ScrollOffset offset;
    PixelRect rect;
  } cases[] = {
      {"a cell in view", 1, 1, {0, 0}, {60, 24, 70, 24}},
      {"the 2000-pixel reason column", 1, 7, {0, 0}, {630, 24, 270, 24}},
      {"the reason column scrolled to", 1, 7, {580, 0}, {60, 24, 840, 24}},
      {"a cell half under the fixed column", 1, 1, {30, 0}, {60, 24, 40, 24}},
      {"a row half below the view", 12, 4, {0, 0}, {250, 288, 80, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = BoardTable(10);
    GridInteraction view(*t);
    view.SetViewportSize(900, 300);
    view.ScrollTo(c.offset);
    t->SetFocusCell(c.row, c.column);
    ASSERT_TRUE(view.BeginEdit());
    PixelRect r = view.EditorRect();
    EXPECT_EQ(r.x, c.rect.x);
    EXPECT_EQ(r.y, c.rect.y);
    EXPECT_EQ(r.width, c.rect.width);
    EXPECT_EQ(r.height, c.rect.height);
    view.EndEdit(std::nullopt);
  }
}

TEST(GridInteraction, DeleteAndTheEditorChangeOnlyCellsTheUserMayChange) {
  auto t = BoardTable();
  GridInteraction view(*t);
  view.SetViewportSize(900, 300);
  t->SetCellData(1, 1, kDataText, Text("600519"));
  t->SetCellData(1, 2, kDataText, Text("3"));

  t->SetFocusCell(1, 2);  // column 2 is read-only
  EXPECT_FALSE(view.BeginEdit());
  view.Key(GridKey::kDelete, 0);
  EXPECT_EQ(t->CellAt(1, 2).text, "3");

  t->SetFocusCell(1, 1);
  ASSERT_TRUE(view.BeginEdit());
  EXPECT_FALSE(view.BeginEdit());  // one editor at a time
  EXPECT_EQ(view.EditorText(), "600519");
  PixelRect r = view.EditorRect();
  EXPECT_EQ(r.x, 60);
  EXPECT_EQ(r.y, 24);
  EXPECT_EQ(r.width, 70);
  EXPECT_TRUE(view.EndEdit(std::nullopt));  // cancelled: nothing written
  EXPECT_EQ(t->CellAt(1, 1).state & kStateModified, 0u);
  ASSERT_TRUE(view.BeginEdit());
  EXPECT_TRUE(view.EndEdit(Gbk("改")));
  EXPECT_EQ(t->CellAt(1, 1).text, Gbk("改"));
  EXPECT_NE(t->CellAt(1, 1).state & kStateModified, 0u);
  EXPECT_FALSE(view.EndEdit(Text("x")));  // no editor open

  view.Key(GridKey::kDelete, 0);
  EXPECT_EQ(t->CellAt(1, 1).text, "");

  t->settings().editable = false;
  t->SetCellData(1, 1, kDataText, Text("1"));
  EXPECT_FALSE(view.BeginEdit());
  view.Key(GridKey::kDelete, 0);
  EXPECT_EQ(t->CellAt(1, 1).text, "1");
}

TEST(GridInteraction, EditorCommittedAfterTheTableShrankWritesNothing) {
  auto t = BoardTable(10);
  GridInteraction view(*t);
  t->SetFocusCell(14, 7);
  ASSERT_TRUE(view.BeginEdit());
  t->SetRowCount(5);  // as a reload of a shorter table file does
  EXPECT_EQ(view.EditorRect().width, 0);
  EXPECT_TRUE(view.EndEdit(Text("lost")));
  EXPECT_EQ(t->RowCount(), 5);
}

// A download rewrites the cell under an open editor: the editor writes back
// only what the user typed, never the text it opened with.
TEST(GridInteraction, AnEditorWritesBackOnlyWhatTheUserTyped) {
  struct Case {
    const char* name;
    std::optional<Text> committed;  // what the editor gives back
    Text expected;
    bool marked_modified;
  } cases[] = {
      {"left as it opened", Text("600002"), Text("000777"), false},
      {"cancelled", std::nullopt, Text("000777"), false},
      {"typed: the user's text wins", Text("600003"), Text("600003"), true},
      {"typed back to the download's text", Text("000777"), Text("000777"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = BoardTable();
    GridInteraction view(*t);
    t->SetCellData(2, 1, kDataText, Text("600002"));
    t->SetFocusCell(2, 1);
    ASSERT_TRUE(view.BeginEdit());
    t->SetCellData(2, 1, kDataText, Text("000777"));
    EXPECT_EQ(view.EditorText(), "600002");
    EXPECT_TRUE(view.EndEdit(c.committed));
    EXPECT_EQ(t->CellAt(2, 1).text, c.expected);
    EXPECT_EQ((t->CellAt(2, 1).state & kStateModified) != 0, c.marked_modified);
  }
}

TEST(GridInteraction, DoubleClickOpensTheEditorOnlyOnTheFocusCell) {
  auto t = BoardTable();
  GridInteraction view(*t);
  view.SetViewportSize(900, 300);
  EXPECT_FALSE(view.DoubleClickOpensEditor(100, 30));  // no focus cell yet
  view.Press(100, 30);                                 // cell (1, 1)
  EXPECT_TRUE(view.DoubleClickOpensEditor(100, 30));
  EXPECT_FALSE(view.DoubleClickOpensEditor(100, 60));
  EXPECT_EQ(view.CopyText(), std::optional<Text>(""));
  t->RemoveFocus();
  EXPECT_EQ(view.CopyText(), std::nullopt);
}

TEST(GridPaint, PlansTheScrolledCellsThenTheFixedBandsWithTheirLooks) {
  auto t = BoardTable();
  t->SetCellData(2, 4, kDataText, Text("ab"));
  t->MutableCellAt(2, 4).masked = 1;
  t->MutableCellAt(2, 4).background = 0x00FF00;
  t->MutableCellAt(2, 4).font.weight = 700;
  t->SetFocusCell(3, 5);
  std::vector<PaintBand> bands = PlanPaint(*t, {}, 600, 200, {0, 0, 600, 200});
  ASSERT_EQ(bands.size(), 4u);
  EXPECT_EQ(bands[0].clip.x, 60);  // scrolled cells: right of the fixed column, below the header
  EXPECT_EQ(bands[0].clip.y, 24);
  EXPECT_EQ(bands[3].clip.width, 60);  // the fixed corner
  EXPECT_EQ(bands[3].clip.height, 24);
  ASSERT_EQ(bands[3].cells.size(), 1u);
  EXPECT_TRUE(bands[3].cells[0].button_face_background);
  EXPECT_EQ(bands[3].cells[0].text, Gbk("序号"));
  EXPECT_EQ(bands[3].cells[0].format, 0x825u);

  const CellLook* masked = nullptr;
  const CellLook* focus = nullptr;
  const CellLook* plain = nullptr;
  for (const CellLook& c : bands[0].cells) {
    if (c.row == 2 && c.column == 4) masked = &c;
    if (c.row == 3 && c.column == 5) focus = &c;
    if (c.row == 1 && c.column == 1) plain = &c;
    EXPECT_TRUE(c.bottom_line && c.right_line);
  }
  ASSERT_TRUE(masked && focus && plain);
  EXPECT_EQ(masked->text, "**");
  EXPECT_EQ(masked->background, 0x00FF00u);
  EXPECT_TRUE(masked->bold);
  EXPECT_EQ(plain->background, 0xFF8080u);  // the grid's cell background
  EXPECT_EQ(plain->text_colour, 0x000000u);
  EXPECT_FALSE(plain->button_face_background);
  EXPECT_FALSE(plain->focus_frame);
  ASSERT_TRUE(focus->focus_frame);
  EXPECT_EQ(focus->rect.x, 60 + 70 + 50 + 70 + 80);
  EXPECT_EQ(focus->focus_frame->x, focus->rect.x + 1);
  EXPECT_EQ(focus->text_rect.x, focus->rect.x + 3);
  EXPECT_EQ(focus->text_rect.width, 150 - 6);
}

TEST(GridPaint, PlansOnlyWhatTheDirtyRectangleTouches) {
  auto t = BoardTable(30);
  // Rows 4 and 5 of columns 2 and 3: scrolled down by one row, row 4 spans 72 to 96.
  std::vector<PaintBand> bands = PlanPaint(*t, {0, 24}, 600, 300, {60 + 70 + 1, 24 * 3 + 1, 100, 40});
  ASSERT_EQ(bands.size(), 1u);
  std::vector<std::pair<int, int>> cells;
  for (const CellLook& c : bands[0].cells) cells.emplace_back(c.row, c.column);
  EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{4, 2}, {4, 3}, {5, 2}, {5, 3}}));
  EXPECT_TRUE(PlanPaint(*t, {}, 600, 300, {700, 0, 50, 50}).empty());  // outside the viewport
}

}  // namespace
