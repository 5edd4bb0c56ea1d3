// Big and hostile table files, alike on both builds: grids of blank cells that
// a few bytes declare, which cost no more than their sizes; a record for every
// cell; a merged range over a large grid; grids of more cells than a table may
// have; and files larger than any table file, refused before they are read.
// Each file is made from the format's own numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "grid/byte_io.h"
#include "grid/grid_model.h"
#include "tests/support/crafted_table_file.h"
#include "tests/support/temp_dir.h"

namespace {

// Rows of `table` with stored cells.
int32_t RowsWithStoredCells(const Table& table) {
  int32_t rows = 0;
  for (int32_t r = 0; r < table.RowCount(); ++r) rows += table.StoredCells(r) != nullptr;
  return rows;
}

// A state record for every cell, in row-major order or, `reversed`, from the last cell to the first.
std::string StateRecords(int32_t rows, int32_t columns, int32_t state, bool reversed = false) {
  ByteWriter w;
  for (int32_t i = 0; i < rows; ++i) {
    for (int32_t j = 0; j < columns; ++j) {
      w.Int(reversed ? rows - 1 - i : i);
      w.Int(reversed ? columns - 1 - j : j);
      w.Int(state);
    }
  }
  return std::move(w.bytes());
}

// A merged range over the whole of a `rows` x `columns` grid, its master at
// (0, 0), and one text of one byte in the last cell.
std::string MergedGrid(int32_t rows, int32_t columns) {
  ByteWriter w;
  for (int32_t v : {0, 0, 0, 0, rows - 1, columns - 1}) w.Int(v);
  for (int32_t v : {rows - 1, columns - 1, 2}) w.Int(v);
  w.Raw(std::string_view("x\0", 2));
  w.Int(0);  // check state
  w.Int(0);  // picture size
  return CraftedTableFile({.rows = rows, .columns = columns, .merged = 1, .contents = 1}, w.view());
}

TEST(TableLimits, LargeGridsReadInWhatTheirFilesHold) {
  struct Case {
    const char* name;
    std::string file;
    std::string refusal;  // empty: read
    std::function<void(const Table&)> check;
  } cases[] = {
      {"sizes alone declare 2,097,152 x 4 blank cells", CraftedTableFile({.rows = 2097152, .columns = 4}), "",
       [](const Table& t) {
         EXPECT_EQ(t.RowCount(), 2097152);
         EXPECT_EQ(RowsWithStoredCells(t), 0);
         EXPECT_EQ(t.CellAt(2097151, 3).text, "");
         EXPECT_EQ(t.CellAt(2097151, 3).format, 0x824u);
         EXPECT_EQ(EncodeTableFile(t), CraftedTableFile({.rows = 2097152, .columns = 4}));
       }},
      {"a merged range over 1,400 x 1,400 blank cells", MergedGrid(1400, 1400), "",
       [](const Table& t) {
         EXPECT_EQ(RowsWithStoredCells(t), 2);  // the master's row and the text's
         EXPECT_EQ(t.CellAt(0, 0).merge_master, 1);
         EXPECT_EQ(t.CellAt(0, 0).state, 0u);
         EXPECT_EQ(t.CellAt(700, 700).state, 0x40u);
         EXPECT_EQ(t.CellAt(1399, 1399).text, "x");
         EXPECT_EQ(t.CellAt(1399, 1399).state, 0x60u);
         // Written back, every covered cell has its state record, and the file reads again as it is.
         const std::string saved = EncodeTableFile(t);
         EXPECT_EQ(IntAt(saved, 12 + 124), 1400 * 1400 - 1);
         Table again;
         ASSERT_TRUE(DecodeTableFile(saved, again).ok());
         EXPECT_EQ(EncodeTableFile(again), saved);
       }},
      {"a merged range over the board's 8 columns at the most rows", MergedGrid(1048576, 8), "",
       [](const Table& t) {
         EXPECT_EQ(RowsWithStoredCells(t), 2);
         EXPECT_EQ(t.CellAt(1048575, 0).state, 0x40u);
         EXPECT_EQ(t.CellAt(1048575, 7).state, 0x60u);
       }},
      {"a state record for every cell of 256 x 256",
       CraftedTableFile({.rows = 256, .columns = 256, .states = 65536}, StateRecords(256, 256, 0x20)), "",
       [](const Table& t) {
         EXPECT_EQ(RowsWithStoredCells(t), 256);
         EXPECT_EQ(t.CellAt(255, 255).state, 0x20u);
       }},
      // Each record lands before every cell its row stores already.
      {"a state record for every cell of one row of 262,144 columns, the last first",
       CraftedTableFile({.rows = 1, .columns = 262144, .states = 262144}, StateRecords(1, 262144, 0x20, true)), "",
       [](const Table& t) {
         EXPECT_EQ(t.CellAt(0, 0).state, 0x20u);
         EXPECT_EQ(t.CellAt(0, 262143).state, 0x20u);
         EXPECT_EQ(EncodeTableFile(t),
                   CraftedTableFile({.rows = 1, .columns = 262144, .states = 262144}, StateRecords(1, 262144, 0x20)));
       }},
      {"a state record for every cell of 512 x 512, the last first",
       CraftedTableFile({.rows = 512, .columns = 512, .states = 262144}, StateRecords(512, 512, 0x20, true)), "",
       [](const Table& t) {
         EXPECT_EQ(RowsWithStoredCells(t), 512);
         EXPECT_EQ(EncodeTableFile(t),
                   CraftedTableFile({.rows = 512, .columns = 512, .states = 262144}, StateRecords(512, 512, 0x20)));
       }},
      {"32 million cells declared in 8 MB", CraftedTableFile({.rows = 2097033, .columns = 16}),
       "grid of 2097033 x 16 cells is more than the 8388608 cells a table may have", nullptr},
      {"one cell more than a table may have, in 8 KB", CraftedTableFile({.rows = 2049, .columns = 4096}),
       "grid of 2049 x 4096 cells is more than the 8388608 cells a table may have", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table table;
    const TableLoadResult result = DecodeTableFile(c.file, table);
    EXPECT_EQ(result.status.reason(), c.refusal.empty() ? "" : c.refusal);
    if (c.refusal.empty()) {
      ASSERT_TRUE(result.ok());
      c.check(table);
    } else {
      EXPECT_FALSE(result.grid_changed);
    }
  }
}

// The marks and banding colours of blank cells move with their rows, as
// stored cells do: a row inserted among them is new.
TEST(TableLimits, BlankCellsKeepTheirMarksAndColoursAsRowsMove) {
  GridModel g;
  g.SetRowCount(4);
  g.SetColumnCount(3);
  g.SetFixedRowCount(1);
  g.SetFixedColumnCount(1);
  g.AddMergedRange({1, 1, 1, 1, 2, 2});
  g.settings().banding = true;
  g.settings().banding_odd = 0x111111;
  g.settings().banding_even = 0x222222;
  ASSERT_TRUE(g.InsertRow());  // row 4, banded with the others
  g.settings().banding = false;
  ASSERT_TRUE(g.InsertRow(Text(), 2));  // between the merged rows, not banded
  struct Expect {
    int32_t row, column;
    uint32_t state, background;
  } cells[] = {
      {1, 1, 0, 0x111111},       {1, 2, 0x40, 0x111111}, {2, 1, 0, kDefaultColour},
      {2, 2, 0, kDefaultColour}, {3, 1, 0x40, 0x222222}, {3, 2, 0x40, 0x222222},
      {4, 2, 0, 0x111111},       {5, 1, 0, 0x222222},    {5, 0, 0x10, kDefaultColour},
  };
  for (const Expect& e : cells) {
    SCOPED_TRACE(testing::Message() << e.row << "," << e.column);
    EXPECT_EQ(g.CellAt(e.row, e.column).state, e.state);
    EXPECT_EQ(g.CellAt(e.row, e.column).background, e.background);
  }
  // Saved and read again, the cells are the same.
  GridModel again;
  ASSERT_TRUE(DecodeTableFile(EncodeTableFile(g), again).ok());
  for (const Expect& e : cells) EXPECT_EQ(again.CellAt(e.row, e.column).background, e.background);
}

// A file larger than any table file is refused from its size and header,
// without reading it: the grid stays as it was.
TEST(TableLimits, FilesLargerThanAnyTableFileAreRefusedUnread) {
  TempDir dir;
  const std::string path = dir.File("table");
  struct Case {
    const char* name;
    std::string start;
    uintmax_t size;
    const char* reason;
  } cases[] = {
      {"a table file one byte over 256 MiB", CraftedTableFile({.rows = 5, .columns = 8}), (uintmax_t{256} << 20) + 1,
       "file of 268435457 bytes is larger than the 268435456 bytes a table file may have"},
      {"2 GB of zeros", "", uintmax_t{2} << 30,
       "file of 2147483648 bytes is larger than the 268435456 bytes a table file may have"},
      {"wrong magic, 300 MB", std::string(540, 'x'), uintmax_t{300} << 20,
       "file of 314572800 bytes is larger than the 268435456 bytes a table file may have"},
      {"wrong magic, 10 MB", std::string(540, 'x'), uintmax_t{10} << 20, "wrong magic: not a table file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("table", c.start);
    std::filesystem::resize_file(std::filesystem::u8path(path), c.size);  // zeros, sparse where the system can
    GridModel grid;
    grid.SetRowCount(7);
    std::string data;
    const TableLoadResult read = ReadTableFile(path, &data);
    EXPECT_EQ(read.status.reason(), c.reason);
    EXPECT_EQ(read.status.subject(), path);
    EXPECT_TRUE(data.empty());
    const TableLoadResult loaded = grid.LoadFromFile(path);
    EXPECT_EQ(loaded.status.reason(), c.reason);
    EXPECT_FALSE(loaded.grid_changed);
    EXPECT_EQ(grid.RowCount(), 7);
  }
  std::filesystem::remove(std::filesystem::u8path(path));
}

// A table whose file would be larger than the reader takes is not saved.
TEST(TableLimits, NoFileLargerThanTheReaderTakesIsWritten) {
  EXPECT_TRUE(TableFileFits(uint64_t{256} << 20, "t").ok());
  const Status over = TableFileFits((uint64_t{256} << 20) + 1, "t");
  EXPECT_EQ(over.code(), Status::Code::kTooLarge);
  EXPECT_EQ(over.reason(),
            "the table's file would be 268435457 bytes, more than the 268435456 bytes a table file may have");
  EXPECT_EQ(over.subject(), "t");
}

}  // namespace
