// A grid's save encodes again only the rows changed since its last save; the
// file must still be, byte for byte, what encoding the whole grid gives, after
// every kind of change the grid allows.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "app/board_table.h"
#include "grid/grid_model.h"
#include "platform/encoding.h"
#include "tests/support/same_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

// Column 0 takes the row number as an integer, the others the tag and their column: row 1 with tag
// "a" reads 1, a1, a2 and so on, up to the current column count.
void FillRow(GridModel& t, int32_t row, const std::string& tag) {
  t.SetCellData(row, 0, kDataText, row);
  for (int32_t c = 1; c < t.ColumnCount(); ++c) t.SetCellData(row, c, kDataText, Text(tag + std::to_string(c)));
}

// The cases share one table and build on each other, with a save after each. Their order matters:
// (5, 5) exists for the selected cell because rows were added before, and "fewer rows" comes after
// it. A new case has to fit the size the table has at its place in the list.
TEST(SavedRecords, EverySaveMatchesTheWholeGridEncoded) {
  struct Case {
    const char* change;
    std::function<void(GridModel&)> apply;
  } cases[] = {
      {"a row appended and row 1 filled, as a download does",
       [](GridModel& t) {
         t.InsertRow();
         FillRow(t, 1, "a");
       }},
      {"the next row", [](GridModel& t) { t.InsertRow(), FillRow(t, 2, "b"); }},
      {"a cell's text in the header row", [](GridModel& t) { t.SetCellData(0, 3, kDataText, Gbk("名称")); }},
      {"a cell emptied", [](GridModel& t) { t.SetCellData(1, 7, kDataText, Text()); }},
      {"a text set as the user edits", [](GridModel& t) { t.SetCellTextAsEdited(2, 5, "edited"); }},
      {"a state word", [](GridModel& t) { t.SetCellState(3, 6, 0x28); }},
      {"a font, colours and the rest through the cell itself",
       [](GridModel& t) {
         // The fields are written through a reference, with no setter called per field, and the
         // save must still encode row 2 again.
         Cell& cell = t.MutableCellAt(2, 4);
         cell.font.weight = 700;
         std::strcpy(cell.font.face_name, "SimHei");
         cell.background = 0x00FF00;
         cell.text_colour = 0x0000FF;
         cell.diagonal = 1;
         cell.picture_inset = 4;
         cell.masked = 1;
         cell.check = 1;
       }},
      {"alignment over a rectangle", [](GridModel& t) { t.SetAlignment(1, 4, 3, 6, 3); }},
      {"read-only over a rectangle", [](GridModel& t) { t.SetReadOnly(2, 5, 4, 7, true); }},
      {"the focus on a cell", [](GridModel& t) { t.SetFocusCell(4, 4); }},
      {"a row inserted in the middle", [](GridModel& t) { t.InsertRow(Gbk("插入"), 2); }},
      {"a selected cell", [](GridModel& t) { t.SetCellState(5, 5, kStateSelected); }},
      {"fewer rows", [](GridModel& t) { t.SetRowCount(4); }},
      {"more rows", [](GridModel& t) { t.SetRowCount(9); }},
      {"more columns", [](GridModel& t) { t.SetColumnCount(10); }},
      {"fewer columns", [](GridModel& t) { t.SetColumnCount(6); }},
      {"more fixed rows", [](GridModel& t) { t.SetFixedRowCount(2); }},
      {"fewer fixed columns", [](GridModel& t) { t.SetFixedColumnCount(0); }},
      {"the grid's cell colours",
       [](GridModel& t) {
         // No cell is touched here; the grid's own colours change, and rows saved earlier must
         // still match a full encoding under the new ones.
         t.settings().cell_background = 0x00FF00;
         t.settings().cell_text_colour = 0x0000FF;
       }},
      {"banding, then a row appended",
       [](GridModel& t) {
         t.settings().banding = true;
         t.InsertRow();
       }},
      {"a merged range handing its master's attributes on",
       [](GridModel& t) {
         // The range covers rows 1 and 2, but the alignment names only (0, 0). Handing on the
         // attributes of (1, 1) therefore changes rows outside the aligned rectangle, and those
         // must be encoded again too.
         t.AddMergedRange({1, 1, 1, 1, 2, 3});
         t.SetAlignment(0, 0, 0, 0, 2);
       }},
      {"a row height and a column width", [](GridModel& t) { t.SetRowHeight(1, 40), t.SetColumnWidth(2, 3); }},
      {"no change at all", [](GridModel&) {}},
      {"the whole grid emptied", [](GridModel& t) { t.Clear(), t.SetRowCount(2), t.SetColumnCount(2); }},
  };
  TempDir dir;
  const Text path = Utf8ToGbk(dir.File("table"));
  auto table = MakeBoardTable();
  WriteTableHeader(*table);
  // This first save comes before any case, so that the first change already follows an earlier
  // save.
  ASSERT_TRUE(table->SaveToFile(path));
  ASSERT_TRUE(SameBytes(ReadFileBytes(dir.File("table")), EncodeTableFile(*table)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    c.apply(*table);
    ASSERT_TRUE(table->SaveToFile(path));
    // The full encoding is made after the save because saving drops the focus; taken before, it
    // would still hold the focus bit in the case that sets it. EXPECT lets the later changes run
    // after a mismatch.
    EXPECT_TRUE(SameBytes(ReadFileBytes(dir.File("table")), EncodeTableFile(*table)));
  }
}

TEST(SavedRecords, ALoadedFileIsSavedFromItsOwnCells) {
  TempDir dir;
  const Text path = Utf8ToGbk(dir.File("table")), other_path = Utf8ToGbk(dir.File("other"));
  auto table = MakeBoardTable();
  WriteTableHeader(*table);
  // New rows go to the end while rows 1 to 3 are filled, so this table has 8 rows and the other
  // one 5.
  for (int32_t i = 1; i <= 3; ++i) table->InsertRow(), FillRow(*table, i, "x");
  ASSERT_TRUE(table->SaveToFile(path));
  auto other = MakeBoardTable();
  other->SetCellData(1, 1, kDataText, Text("other"));
  ASSERT_TRUE(other->SaveToFile(other_path));

  // The table has been saved with its old rows, and the load replaces them. Anything kept from
  // that save must not reach the next file.
  ASSERT_TRUE(table->LoadFromFile(other_path));
  ASSERT_TRUE(table->SaveToFile(path));
  EXPECT_TRUE(SameBytes(ReadFileBytes(dir.File("table")), EncodeTableFile(*table)));
  // The byte comparison would also pass if the load had left the old cells in place; this check
  // rules that out.
  EXPECT_EQ(table->CellAt(1, 1).text, "other");
}

}  // namespace
