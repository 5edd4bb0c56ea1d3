/*
 * Checks how a grid model answers its calls: sizes, typed cell data, alignment, focus, editing and
 * change notices. Most tests start from CreatedTable, the board table of 5 rows and 8 columns with
 * its header written, change it and read single cells back. Row 0 and column 0 are fixed there,
 * and several expectations follow from that. The last two tests look at a whole load and at where
 * a Table keeps its cells.
 */
#include "grid/grid_model.h"

#include <gtest/gtest.h>

#include "app/board_table.h"
#include "platform/encoding.h"

namespace {

std::shared_ptr<GridModel> CreatedTable() {
  auto t = MakeBoardTable();
  WriteTableHeader(*t);
  return t;
}

TEST(GridModel, WindowCreatedTableHasHeaderReadOnlyAndCentredCells) {
  auto t = CreatedTable();
  ASSERT_EQ(t->RowCount(), 5);
  ASSERT_EQ(t->ColumnCount(), 8);
  EXPECT_EQ(std::get<Text>(t->GetCellData(0, 7)), Gbk("涨停原因"));
  int read_only = 0;
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 8; ++c) {
      const Cell& cell = t->CellAt(r, c);
      SCOPED_TRACE(testing::Message() << "cell " << r << "," << c);
      if (cell.state & kStateReadOnly) ++read_only;
      // Columns 2 and 3 are read-only in all five rows, header included, which makes the 10
      // counted below. Formats 0x825 and 0x824 differ only in the lowest bit, the centring one.
      EXPECT_EQ((cell.state & kStateReadOnly) != 0, c == 2 || c == 3);
      EXPECT_EQ((cell.state & kStateFixed) != 0, r == 0 || c == 0);
      EXPECT_EQ(cell.format, c <= 3 ? 0x825u : 0x824u);
    }
  }
  EXPECT_EQ(read_only, 10);
  EXPECT_EQ(t->ColumnWidth(7), 2000);
  EXPECT_EQ(t->GetCursorRow(), -1);
}

TEST(GridModel, AppendedRowCopiesAlignmentFromAboveButNotReadOnly) {
  auto t = CreatedTable();
  t->SetRowHeight(0, 30);
  ASSERT_TRUE(t->InsertRow());
  ASSERT_EQ(t->RowCount(), 6);
  for (int c = 0; c < 8; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(t->CellAt(5, c).format, c <= 3 ? 0x825u : 0x824u);
    // The whole state word is compared: columns 2 and 3 are read-only in row 4, yet come out as 0
    // here, and only column 0 stays fixed.
    EXPECT_EQ(t->CellAt(5, c).state, c == 0 ? kStateFixed : 0u);
  }
  EXPECT_EQ(t->RowHeight(5), 30);  // the height row 0 had
}

TEST(GridModel, InsertRowIntoEmptyGridMakesFixedHeading) {
  GridModel g;
  ASSERT_TRUE(g.InsertRow(Gbk("标题")));
  EXPECT_EQ(g.RowCount(), 2);
  EXPECT_EQ(g.ColumnCount(), 1);
  EXPECT_EQ(g.FixedRowCount(), 1);
  EXPECT_EQ(g.FixedColumnCount(), 1);
  EXPECT_EQ(g.CellAt(1, 0).text, Gbk("标题"));
}

TEST(GridModel, InsertRowAtPositionShiftsRowsDown) {
  auto t = CreatedTable();
  t->SetCellData(2, 1, kDataText, Text("600519"));
  ASSERT_TRUE(t->InsertRow("x", 2));
  EXPECT_EQ(t->CellAt(3, 1).text, "600519");
  EXPECT_EQ(t->CellAt(2, 0).text, "x");
  ASSERT_TRUE(t->InsertRow("y", 0));  // below the fixed rows: appended instead
  EXPECT_EQ(t->CellAt(t->RowCount() - 1, 0).text, "y");
}

TEST(GridModel, SetCellDataTextConversions) {
  struct Case {
    CellValue value;
    bool ok;
    const char* text;
  } cases[] = {
      {int32_t{7}, true, "7"},  {0.1, true, "0.1"},
      {1.5f, true, "1.5"},      {int64_t{9007199254740993}, true, "9007199254740993"},
      {int8_t{-3}, true, "-3"}, {Text("abc"), true, "abc"},
      {true, false, "before"},  {ByteValue{"BM..."}, false, "before"},
  };
  for (const Case& c : cases) {
    auto t = CreatedTable();
    // A refused value must leave the old text, so each case starts from a known one.
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; a conversion through double would
    // end in 992.
    t->SetCellData(1, 4, kDataText, Text("before"));
    EXPECT_EQ(t->SetCellData(1, 4, kDataText, c.value), c.ok);
    EXPECT_EQ(t->CellAt(1, 4).text, c.text);
  }
}

TEST(GridModel, SetCellDataRefusesBadCellsAndKinds) {
  auto t = CreatedTable();
  EXPECT_FALSE(t->SetCellData(5, 0, kDataText, Text("x")));
  EXPECT_FALSE(t->SetCellData(0, 8, kDataText, Text("x")));
  EXPECT_FALSE(t->SetCellData(-1, 0, kDataText, Text("x")));
  EXPECT_FALSE(t->SetCellData(1, 1, kDataCheck, true));  // not a check-box column
  EXPECT_FALSE(t->SetCellData(1, 1, kDataPicture, Text("x")));
  EXPECT_FALSE(t->SetCellData(1, 1, 2, Text("x")));
  EXPECT_TRUE(t->SetCellData(0, 1, kDataText, Text("fixed cells take text too")));
}

TEST(GridModel, TypedColumns) {
  auto t = CreatedTable();
  t->column_types().push_back({5, kColumnCheckBox, {}, {}, 0, 0, {}});
  // The sixth value, 2, sets the decimals of a number column: 3.14159 is stored as 3.14.
  t->column_types().push_back({6, kColumnNumber, {}, {}, 0, 2, {}});
  t->column_types().push_back({7, kColumnPicture, {}, {}, 202, 0, {}});
  EXPECT_TRUE(t->SetCellData(1, 5, kDataCheck, true));
  EXPECT_EQ(std::get<bool>(t->GetCellData(1, 5)), true);
  EXPECT_FALSE(t->SetCellData(1, 5, kDataText, Text("x")));
  // Column types do not bind the fixed header row: text refused in row 1 of the check-box column
  // is taken in row 0.
  EXPECT_TRUE(t->SetCellData(0, 5, kDataText, Text("header")));
  EXPECT_TRUE(t->SetCellData(1, 6, kDataText, 3.14159));
  EXPECT_EQ(t->CellAt(1, 6).text, "3.14");
  EXPECT_FALSE(t->SetCellData(1, 6, kDataText, Text("abc")));
  // The 60 bytes after BM are zero, so the picture is accepted without a valid bitmap header.
  const Bytes bitmap = "BM" + std::string(60, '\0');
  EXPECT_TRUE(t->SetCellData(1, 7, kDataPicture, ByteValue{bitmap}));
  EXPECT_EQ(std::get<ByteValue>(t->GetCellData(1, 7)).data, bitmap);
  EXPECT_FALSE(t->SetCellData(1, 7, kDataPicture, ByteValue{"not an image"}));
  // Row 9 does not exist, but the picture column still answers with an empty ByteValue, not the
  // bool false of an untyped column; std::get throws when the variant holds another type.
  EXPECT_TRUE(std::get<ByteValue>(t->GetCellData(9, 7)).data.empty());
}

TEST(GridModel, GetCellDataOutsideGridIsFalse) {
  auto t = CreatedTable();
  EXPECT_EQ(std::get<bool>(t->GetCellData(-1, 1)), false);
  EXPECT_EQ(std::get<Text>(t->GetCellData(3, 1)), "");
}

TEST(GridModel, ColumnWidthRules) {
  auto t = CreatedTable();
  EXPECT_FALSE(t->SetColumnWidth(8, 100));
  EXPECT_TRUE(t->SetColumnWidth(7, 2000));
  EXPECT_FALSE(t->SetColumnWidth(3, -1));
  EXPECT_EQ(t->ColumnWidth(3), 70);
  EXPECT_TRUE(t->SetColumnWidth(3, 0));
}

TEST(GridModel, RectangleClamping) {
  auto t = CreatedTable();
  // Arguments are top, left, bottom, right, alignment. A top row outside the grid is refused, and
  // so is a bottom above the top; without a bottom and right the start cell is still aligned.
  EXPECT_FALSE(t->SetAlignment(10, 0, 150, 3, 2));
  EXPECT_FALSE(t->SetAlignment(2, 3, 1, 3, 2));
  EXPECT_TRUE(t->SetAlignment(4, 7, std::nullopt, std::nullopt, 3));
  EXPECT_EQ(t->CellAt(4, 7).format, 0x826u);
  // Alignments 1, 2 and 3 become 0, 1 and 2 in the low bits; the word-break bit survives, hence
  // 0x814.
  t->MutableCellAt(3, 7).format = kDtWordBreak | kDtLeft;
  EXPECT_TRUE(t->SetAlignment(3, 7, 3, 7, 1));
  EXPECT_EQ(t->CellAt(3, 7).format, 0x814u);
  t->SetReadOnly(1, 5, 99, 99, true);
  EXPECT_TRUE(t->CellAt(4, 7).state & kStateReadOnly);
  t->SetReadOnly(1, 5, 99, 99, false);
  EXPECT_FALSE(t->CellAt(4, 7).state & kStateReadOnly);
}

TEST(GridModel, FocusRules) {
  auto t = CreatedTable();
  // (0, 0) is fixed, so the focus goes to the first cell that is not, (1, 1).
  t->SetFocusCell(0, 0);
  EXPECT_EQ(t->GetCursorRow(), 1);
  EXPECT_EQ(t->FocusColumn(), 1);
  t->SetFocusCell(3, 5);
  EXPECT_EQ(t->GetCursorRow(), 3);
  EXPECT_TRUE(t->CellAt(3, 5).state & kStateFocus);
  t->InsertRow();
  EXPECT_EQ(t->GetCursorRow(), 3);
  EXPECT_TRUE(t->CellAt(3, 5).state & kStateFocus);
  t->SetCellData(3, 5, kDataText, Text("x"));
  t->SetColumnWidth(5, 10);
  EXPECT_EQ(t->GetCursorRow(), 3);
  // Saving drops the focus even when the file cannot be written, whereas the insert and edits
  // before it kept it.
  EXPECT_FALSE(t->SaveToFile("/nonexistent-folder/x"));
  EXPECT_EQ(t->GetCursorRow(), -1);
  EXPECT_FALSE(t->CellAt(3, 5).state & kStateFocus);
}

TEST(GridModel, UserEditing) {
  auto t = CreatedTable();
  EXPECT_TRUE(t->IsUserEditable(1, 1));
  EXPECT_FALSE(t->IsUserEditable(1, 2));  // read-only
  EXPECT_FALSE(t->IsUserEditable(0, 1));  // fixed
  t->SetCellTextAsEdited(1, 1, "x");
  EXPECT_TRUE(t->CellAt(1, 1).state & kStateModified);
  t->settings().editable = false;
  EXPECT_FALSE(t->IsUserEditable(1, 1));
}

// A window repaints on every notification (the Win32 control invalidates
// itself each time), so a load tells of its whole change once, whatever the
// number of cells; a refused file tells of nothing.
TEST(GridModel, ALoadNotifiesItsObserverOnceForTheWholeTable) {
  auto saved = MakeBoardTable();
  WriteTableHeader(*saved);
  for (int32_t r = 1; r <= 200; ++r) {
    // The table starts with 5 rows, so row r exists by the time it is filled: 200 inserts give 205
    // rows, and rows 201 to 204 stay without text.
    saved->InsertRow();
    for (int32_t c = 0; c < 8; ++c) saved->SetCellData(r, c, kDataText, Text("cell ") + std::to_string(r * 8 + c));
  }
  const std::string file = EncodeTableFile(*saved);
  struct Case {
    const char* name;
    std::string file;
    int notifications;
  } cases[] = {
      {"a table of 205 rows", file, 1},
      {"a file cut in its records", file.substr(0, file.size() - 100), 1},
      {"a file that is no table", "not a table file", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto grid = MakeBoardTable();
    int notifications = 0;
    grid->SetObserver([&] { ++notifications; });
    DecodeTableFile(c.file, *grid);
    EXPECT_EQ(notifications, c.notifications);
  }
}

// A stored cell stays where it is while its row stores more cells on either
// side of it and lets some go, and a copy of the table has cells of its own.
TEST(GridModel, AStoredCellStaysInPlaceWhileItsRowChanges) {
  Table table;
  table.SetRowCount(3);
  table.SetColumnCount(2000);
  Cell& held = table.MutableCellAt(1, 1000);
  held.text = "held";
  // Filling from 999 down puts every new cell in front of the held one; the next loop adds behind
  // it.
  for (int32_t c = 999; c >= 0; --c) table.MutableCellAt(1, c).text = std::to_string(c);
  for (int32_t c = 1001; c < 2000; ++c) table.MutableCellAt(1, c).text = std::to_string(c);
  table.SetColumnCount(1500);
  for (int32_t c = 1500; c < 1600; c += 10) {
    // Column c has to exist before it can be written, so the grid grows to c + 1 columns each
    // time; the last is 1590.
    table.SetColumnCount(c + 1);
    table.MutableCellAt(1, c).text = "again";
  }
  EXPECT_EQ(&table.CellAt(1, 1000), &held);
  EXPECT_EQ(held.text, "held");
  Table copy = table;
  copy.MutableCellAt(1, 1000).text = "copy";
  for (int32_t c = 0; c < 1000; ++c) copy.MutableCellAt(2, c).text = "row 2";
  EXPECT_EQ(held.text, "held");
  EXPECT_EQ(copy.CellAt(1, 999).text, "999");
  EXPECT_EQ(copy.CellAt(1, 1590).text, "again");
  EXPECT_EQ(table.CellAt(2, 0).text, "");
  // The assignment replaces the table's cells, so held is not read after this line.
  table = copy;
  EXPECT_EQ(table.CellAt(1, 1000).text, "copy");
  EXPECT_EQ(table.CellAt(2, 999).text, "row 2");
}

}  // namespace
