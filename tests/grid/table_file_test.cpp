/*
 * Checks the bytes of the table file and how loads and saves treat good, older, damaged and
 * oversized files. Tests typically encode a small table, overwrite one 32-bit field at a computed
 * offset, decode the result into a grid and compare. The offsets follow the layout: a 12-byte
 * header, a 464-byte block of settings and counts, 4 bytes for each row height and column width,
 * then the records. Files refused before the grid is touched must leave it as it was, while damage
 * met among the records leaves it partly loaded.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/board_table.h"
#include "grid/byte_io.h"
#include "grid/grid_model.h"
#include "grid/table_format.h"
#include "platform/encoding.h"
#include "tests/support/crafted_table_file.h"
#include "tests/support/downloaded_table.h"
#include "tests/support/full_disk_writer.h"
#include "tests/support/old_table_files.h"
#include "tests/support/temp_dir.h"

namespace {

struct ValueRecords {
  std::vector<std::array<int32_t, 3>> records;
};

// Reads the format and state sections of a version-6 file written by us.
void ReadValueSections(const std::string& file, ValueRecords* formats, ValueRecords* states) {
  using namespace table_format;
  // A failed ASSERT ends only this helper, not the calling test, which goes on with the records
  // gathered so far.
  ByteReader r(file);
  r.Seek(kHeaderSize);
  std::string_view block;
  ASSERT_TRUE(r.Bytes(464, &block));
  int32_t rows = IntAt(block, 0), columns = IntAt(block, 4);
  ASSERT_TRUE(r.Skip(4ull * (rows + columns)));
  // Content records vary in size: five integers, L bytes of text and P bytes of picture, 20 + L +
  // P in all. They must be walked to find where the next section begins.
  for (int32_t i = 0; i < IntAt(block, kCountContents); ++i) {
    int32_t row, column, length, check, picture;
    ASSERT_TRUE(r.Int(&row) && r.Int(&column) && r.Int(&length) && r.Skip(length) && r.Int(&check) && r.Int(&picture) &&
                r.Skip(picture));
  }
  // The counts lie 4 bytes apart in the order of their sections, whose records are 12 bytes each.
  // Sections the caller does not want are still read to keep the position right.
  for (size_t offset = kCountBackgrounds; offset <= kCountStates; offset += 4) {
    for (int32_t i = 0; i < IntAt(block, offset); ++i) {
      int32_t row, column, value;
      ASSERT_TRUE(r.Int(&row) && r.Int(&column) && r.Int(&value));
      if (offset == kCountFormats) formats->records.push_back({row, column, value});
      if (offset == kCountStates) states->records.push_back({row, column, value});
    }
  }
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(TableFile, FileAfterFirstDownloadOfThreeStocks) {
  std::string file = EncodeTableFile(*DownloadedTable(3));
  TableFileSummary s = SummariseTableFile(file);
  EXPECT_EQ(file.substr(0, 4), "EGRD");
  EXPECT_EQ(s.version, 6);
  EXPECT_EQ(IntAt(file, 12), 8);                     // rows
  EXPECT_EQ(IntAt(file, 16), 8);                     // columns
  EXPECT_EQ(IntAt(file, 12 + 464), 24);              // height of row 0
  // Heights start at 12 + 464 = 476 and take 8 * 4 = 32 bytes, so widths start at 508 and column 7
  // is 7 * 4 = 28 bytes further.
  EXPECT_EQ(IntAt(file, 12 + 464 + 32 + 28), 2000);  // width of column 7
  EXPECT_EQ(s.counts[2], 8 + 3 * 8 - 1);             // headings and values; one theme is empty
  // 32 is columns 0 to 3 in 8 rows. The 23 states below are 8 in row 0, 3 in each of rows 1 to 4
  // and 1 in each of rows 5 to 7.
  EXPECT_EQ(s.counts[6], 32);
  EXPECT_EQ(s.counts[10], 23);
  ValueRecords formats, states;
  ReadValueSections(file, &formats, &states);
  for (auto& f : formats.records) {
    EXPECT_EQ(f[2], 0x825);
    EXPECT_LE(f[1], 3);
  }
  std::vector<std::array<int32_t, 3>> expected;
  // 0x18 is 0x10 and 0x08 together; 0x08 is the read-only mark, on columns 2 and 3 of rows 0 to 4
  // only. The comparison also fixes the order of the records, row by row.
  for (int c = 0; c < 8; ++c) expected.push_back({0, c, c == 2 || c == 3 ? 0x18 : 0x10});
  for (int r = 1; r <= 4; ++r) {
    expected.push_back({r, 0, 0x10});
    expected.push_back({r, 2, 0x08});
    expected.push_back({r, 3, 0x08});
  }
  for (int r = 5; r <= 7; ++r) expected.push_back({r, 0, 0x10});
  EXPECT_EQ(states.records, expected);
}

// Loading marks a cell as modified if it has text but no state record and is outside row 0 and
// column 0, so the second file can hold more state records than the first.
TEST(TableFile, SaveLoadSaveAddsOnlyModifiedStates) {
  auto original = DownloadedTable(3);
  std::string first = EncodeTableFile(*original);
  GridModel loaded;
  ASSERT_TRUE(DecodeTableFile(first, loaded).ok());
  std::string second = EncodeTableFile(loaded);

  ValueRecords f1, s1, f2, s2;
  ReadValueSections(first, &f1, &s1);
  ReadValueSections(second, &f2, &s2);
  EXPECT_EQ(f1.records, f2.records);
  std::map<std::pair<int, int>, int> before, after;
  for (auto& s : s1.records) before[{s[0], s[1]}] = s[2];
  for (auto& s : s2.records) after[{s[0], s[1]}] = s[2];
  for (int r = 0; r < loaded.RowCount(); ++r) {
    for (int c = 0; c < loaded.ColumnCount(); ++c) {
      SCOPED_TRACE(testing::Message() << r << "," << c);
      bool gains_modified = r != 0 && c != 0 && !loaded.CellAt(r, c).text.empty() && !before.count({r, c});
      if (gains_modified) {
        EXPECT_EQ((after[{r, c}]), 0x20);
      } else {
        EXPECT_EQ(after.count({r, c}), before.count({r, c}));
      }
    }
  }
  // Everything else, the texts included, is the same.
  for (int r = 0; r < loaded.RowCount(); ++r) {
    for (int c = 0; c < loaded.ColumnCount(); ++c) EXPECT_EQ(loaded.CellAt(r, c).text, original->CellAt(r, c).text);
  }
  // A state record is three 32-bit integers, so each added one lengthens the file by 12 bytes; any
  // other change in size fails here.
  EXPECT_EQ(second.size(), first.size() + 12 * (after.size() - before.size()));
}

TEST(TableFile, EverySectionRoundTrips) {
  auto t = DownloadedTable(2);
  t->column_types().push_back({4, kColumnList, "abcdefghij", "B", 7, 2, {"one", Gbk("二")}});
  t->merged_ranges().push_back({1, 5, 1, 5, 2, 6});
  t->row_formulas().push_back({1, 2, 3, 4});
  t->column_totals().push_back({6, 1, 2, 3});
  t->print_settings().title = Gbk("涨停板");
  t->print_settings().page_layout[6] = 99;
  // This reference into `t` is used again at the end to compare pictures, so the grid must not be
  // resized in between.
  Cell& cell = t->MutableCellAt(2, 7);
  cell.font.weight = 700;
  std::strcpy(cell.font.face_name, "SimHei");
  cell.background = 0x00FF00;
  cell.text_colour = 0x0000FF;
  cell.diagonal = 2;
  cell.picture_inset = 3;
  cell.masked = 1;
  cell.check = 1;
  cell.picture = "BM" + std::string(40, 'x');
  GridModel loaded;
  ASSERT_TRUE(DecodeTableFile(EncodeTableFile(*t), loaded).ok());
  ASSERT_EQ(loaded.column_types().size(), 1u);
  EXPECT_EQ(loaded.column_types()[0].text_a, "abcdefgh");  // the field holds 8 bytes
  EXPECT_EQ(loaded.column_types()[0].items[1], Gbk("二"));
  EXPECT_EQ(loaded.merged_ranges().size(), 1u);
  EXPECT_EQ(loaded.CellAt(1, 5).merge_master, 1);
  EXPECT_TRUE(loaded.CellAt(2, 6).state & kStateMerged);
  EXPECT_EQ(loaded.row_formulas().size(), 1u);
  EXPECT_EQ(loaded.column_totals()[0].d, 3);
  EXPECT_EQ(loaded.print_settings().title, Gbk("涨停板"));
  EXPECT_EQ(loaded.print_settings().page_layout[6], 99);
  const Cell& back = loaded.CellAt(2, 7);
  EXPECT_EQ(back.font.weight, 700);
  EXPECT_STREQ(back.font.face_name, "SimHei");
  EXPECT_EQ(back.background, 0x00FF00u);
  EXPECT_EQ(back.text_colour, 0x0000FFu);
  EXPECT_EQ(back.diagonal, 2);
  EXPECT_EQ(back.picture_inset, 3);
  EXPECT_EQ(back.masked, 1);
  EXPECT_EQ(back.check, 1);
  EXPECT_EQ(back.picture, cell.picture);
  EXPECT_EQ(loaded.settings().cell_background, 0xFF8080u);
}

TEST(TableFile, OlderVersionsLoadWithTheirBlockSizes) {
  auto t = DownloadedTable(2);
  // 300 characters are more than versions 1 to 5 give back: they yield 256, version 6 all 300.
  t->SetCellData(1, 7, kDataText, Text(300, 'r'));
  std::string v6 = EncodeTableFile(*t);
  for (int version = 1; version <= 6; ++version) {
    SCOPED_TRACE(version);
    std::string file = version == 6 ? v6 : DowngradeTableFile(v6, version);
    GridModel g;
    TableLoadResult result = DecodeTableFile(file, g);
    ASSERT_TRUE(result.ok()) << result.status.reason();
    EXPECT_EQ(g.RowCount(), 7);
    EXPECT_EQ(g.CellAt(1, 3).text, Gbk("贵州茅台"));
    EXPECT_EQ(g.CellAt(1, 7).text.size(), version == 6 ? 300u : 256u);
    EXPECT_EQ(g.CellAt(1, 0).format, 0x825u);
    // Version 1 has no state records: read-only marks are lost, texts mark cells modified.
    EXPECT_EQ((g.CellAt(1, 2).state & kStateReadOnly) != 0, version >= 2);
  }
}

TEST(TableFile, MinimumSizesAppliedOnLoad) {
  auto t = DownloadedTable(1);
  t->SetColumnWidth(1, 3);
  t->SetRowHeight(1, 0);
  std::string file = EncodeTableFile(*t);
  // Column 1's width follows 6 heights and column 0's width. The file still holds 3, so it is the
  // load, not the setter or the save, that raises it to 6.
  EXPECT_EQ(IntAt(file, 12 + 464 + 4 * 6 + 4), 3);
  GridModel g;
  ASSERT_TRUE(DecodeTableFile(file, g).ok());
  EXPECT_EQ(g.ColumnWidth(1), 6);
  EXPECT_EQ(g.RowHeight(1), 6);
  EXPECT_EQ(g.ColumnWidth(7), 2000);
}

// Patches the 32-bit field at `offset`.
std::string WithInt(std::string file, size_t offset, int32_t value) {
  // Replacing exactly 4 bytes keeps all later offsets valid; an offset past the end of the file
  // makes std::string::replace throw.
  ByteWriter w;
  w.Int(value);
  file.replace(offset, 4, w.bytes());
  return file;
}

TEST(TableFile, RejectedFilesLeaveTheGridUnchanged) {
  const std::string good = EncodeTableFile(*DownloadedTable(3));
  GridModel empty;
  std::string reversed = good;
  std::reverse(reversed.begin(), reversed.begin() + 4);
  // Behind the 12-byte header, offset 84 of the block counts the column types and 88 the merged
  // ranges. Offset 8 holds the fixed rows, where 9 is more than the 8 rows of the grid.
  struct Case {
    const char* name;
    std::string file;
    const char* reason;
  } cases[] = {
      {"empty grid", EncodeTableFile(empty), "too short"},
      {"reversed magic", reversed, "wrong magic"},
      {"version 0", WithInt(good, 4, 0), "unsupported version 0"},
      {"version 7", WithInt(good, 4, 7), "unsupported version 7"},
      {"negative rows", WithInt(good, 12, -1), "row heights"},
      {"too many columns", WithInt(good, 16, 100000), "column widths"},
      {"column types", WithInt(good, 12 + 84, 1000), "column-type"},
      {"merged ranges", WithInt(good, 12 + 88, 1 << 30), "merged-range"},
      {"fixed rows", WithInt(good, 12 + 8, 9), "fixed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A one-stock grid differs from the three-stock files, so a load that applied part of one
    // before refusing it would change the encoded bytes.
    auto grid = DownloadedTable(1);
    grid->SetFocusCell(1, 1);
    std::string before = EncodeTableFile(*grid);
    TableLoadResult result = DecodeTableFile(c.file, *grid);
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.grid_changed);
    EXPECT_NE(result.status.reason().find(c.reason), std::string::npos) << result.status.reason();
    EXPECT_EQ(EncodeTableFile(*grid), before);
    EXPECT_EQ(grid->GetCursorRow(), 1);
  }
}

// The grid grows only as far as a table may (8,388,608 cells, 2^23), and
// everything it holds is read back: the cells a file declares need not be in
// it, so a file of sizes alone reads as a grid of blank cells.
TEST(TableFile, TheGridGrowsOnlyAsFarAsTheFileItSavesCanBeRead) {
  GridModel grid;
  // 2048 * 4096 is exactly the limit of 8,388,608 cells, so one more row or column is too many and
  // the later calls leave both sizes as they are.
  grid.SetColumnCount(2048);
  grid.SetRowCount(4096);
  ASSERT_EQ(grid.RowCount(), 4096);
  EXPECT_FALSE(grid.InsertRow());
  grid.SetRowCount(4097);
  grid.SetColumnCount(2049);
  EXPECT_EQ(grid.RowCount(), 4096);
  EXPECT_EQ(grid.ColumnCount(), 2048);
  const std::string saved = EncodeTableFile(grid);
  // Blank cells get no content record: 476 bytes plus 4 for each of the 6,144 rows and columns
  // make 25,052.
  EXPECT_EQ(saved.size(), 12u + 464 + 4 * (4096 + 2048));
  GridModel loaded;
  ASSERT_TRUE(DecodeTableFile(saved, loaded).ok());
  EXPECT_EQ(loaded.RowCount(), 4096);
  EXPECT_EQ(loaded.ColumnCount(), 2048);
  EXPECT_EQ(EncodeTableFile(loaded), saved);
  grid.SetRowCount(4095);
  EXPECT_TRUE(grid.InsertRow());  // the 4,096th again

  // 2896 * 2896 = 8,386,816 fits, 2897 * 2896 = 8,389,712 does not, and 2 * 4194305 is over by 2.
  // 65536 * 65536 is 2^32, which would wrap to 0 in a 32-bit product and seem to fit.
  struct Case {
    int32_t rows, columns;
    bool read;
  } cases[] = {
      {4096, 2048, true},  {4097, 2048, false},   {1400, 1400, true}, {2896, 2896, true},
      {2897, 2896, false}, {65536, 65536, false}, {1, 8388608, true}, {2, 4194305, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns);
    GridModel g;
    TableLoadResult result = DecodeTableFile(CraftedTableFile({.rows = c.rows, .columns = c.columns}), g);
    EXPECT_EQ(result.ok(), c.read) << result.status.reason();
    if (c.read) {
      EXPECT_EQ(g.RowCount(), c.rows);
      EXPECT_EQ(g.ColumnCount(), c.columns);
      EXPECT_EQ(g.CellAt(c.rows - 1, c.columns - 1).text, "");
    } else {
      EXPECT_FALSE(result.grid_changed);
      EXPECT_EQ(result.status.reason(), "grid of " + std::to_string(c.rows) + " x " + std::to_string(c.columns) +
                                            " cells is more than the 8388608 cells a table may have");
    }
  }
}

TEST(TableFile, DamagedRecordsStopTheLoadWithoutOverreading) {
  const std::string good = EncodeTableFile(*DownloadedTable(3));
  const size_t first_record = 12 + 464 + 32 + 32;
  // A record's length field lies 8 bytes in, after row and column, and counts one more than the
  // text has bytes, so 0 is invalid. Cutting 5 bytes leaves 7 of the last 12-byte state record.
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"length claims 2 GiB", WithInt(good, first_record + 8, 0x7FFFFFFF)},
      {"length below 1", WithInt(good, first_record + 8, 0)},
      {"cut inside the last record", good.substr(0, good.size() - 5)},
      {"more state records than the file holds", WithInt(good, 12 + 124, 1000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridModel g;
    TableLoadResult result = DecodeTableFile(c.file, g);
    EXPECT_FALSE(result.ok());
    // Unlike the files refused up front, these pass the checks on sizes and fail only among the
    // records, so the grid no longer holds its former contents.
    EXPECT_TRUE(result.grid_changed);
    EXPECT_EQ(g.RowCount(), 8);  // settings and sizes were applied before the failure
    EXPECT_EQ(g.GetCursorRow(), -1);
  }
}

TEST(TableFile, PictureSizeOfZeroOrBelowMeansNoPicture) {
  const std::string good = EncodeTableFile(*DownloadedTable(1));
  // The first content record, after 6 heights and 8 widths, is cell (0, 0) with "序号" (4 GBK bytes):
  // L = 5 at offset 8 of the record, P at 16 + L.
  const size_t first_record = 12 + 464 + 4 * 6 + 4 * 8, picture_size = first_record + 16 + 5;
  // The picture size is at 532 + 16 + 5 = 553 only while the stored length is 5, so this guards
  // the offset.
  ASSERT_EQ(IntAt(good, first_record + 8), 5);
  // A negative size used as a distance to skip would lose the start of the next record, which is
  // why later cells are checked too.
  for (int32_t size : {0, -1, -5, INT32_MIN}) {
    SCOPED_TRACE(size);
    GridModel g;
    TableLoadResult result = DecodeTableFile(WithInt(good, picture_size, size), g);
    ASSERT_TRUE(result.ok()) << result.status.reason();
    EXPECT_TRUE(g.CellAt(0, 0).picture.empty());
    EXPECT_EQ(g.CellAt(0, 0).text, Gbk("序号"));
    EXPECT_EQ(g.CellAt(1, 1).text, "600511");  // the records after it are read as before
    EXPECT_EQ(g.CellAt(1, 2).state, kStateReadOnly);
  }
}

TEST(TableFile, RecordsOutsideTheGridAreSkipped) {
  auto t = DownloadedTable(0);  // 5 rows
  t->SetCellData(3, 4, kDataText, Text("after"));
  std::string file = EncodeTableFile(*t);
  // Point the first content record (row 0, column 0) at row 10.
  file = WithInt(file, 12 + 464 + 20 + 32, 10);
  GridModel g;
  ASSERT_TRUE(DecodeTableFile(file, g).ok());
  // The heading's record now names row 10 of a 5-row grid. It is dropped, but its bytes are still
  // consumed, so the records after it land in their cells.
  EXPECT_EQ(g.CellAt(0, 0).text, "");
  EXPECT_EQ(g.CellAt(0, 1).text, Gbk("股票代码"));
  EXPECT_EQ(g.CellAt(3, 4).text, "after");
}

TEST(TableFile, AWriteThatFailsPartWayKeepsThePreviousFile) {
  TempDir dir;
  const std::string path = dir.File("table");
  ASSERT_TRUE(DownloadedTable(1)->SaveToFile(path));
  const std::string old_bytes = ReadFileBytes(path);
  auto new_table = DownloadedTable(3);
  // The limits fall before the first byte, early in the file and past the old file's whole length.
  // The last is still too small for the new table, whose two extra stocks add more than 10 bytes.
  for (size_t fail_after : {size_t{0}, size_t{100}, old_bytes.size() + 10}) {
    SCOPED_TRACE(fail_after);
    EXPECT_FALSE(new_table->SaveToFile(path, FullDiskWriter(fail_after)));
    EXPECT_EQ(ReadFileBytes(path), old_bytes);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no temporary left
}

// A load that fails names the kind of failure, the file and the reason,
// whether the read or the decode refused it, and leaves the grid alone.
TEST(TableFile, AFailedLoadNamesTheFileAndWhy) {
  TempDir dir;
  dir.Write("short", "EGRD");
  std::filesystem::create_directory(std::filesystem::u8path(dir.File("folder")));
  // `missing` is never created, and `short` has the right first four bytes, so only its length can
  // be at fault.
  struct Case {
    const char* name;
    Status::Code code;
    const char* reason;
  } cases[] = {
      {"missing", Status::Code::kNotFound, "cannot open the file"},
      {"folder", Status::Code::kNotAFile, "not a regular file"},
      {"short", Status::Code::kBadData, "file too short: 4 bytes, a table file has at least 540"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridModel grid;
    const TableLoadResult loaded = LoadTableFile(grid, dir.File(c.name));
    EXPECT_EQ(loaded.status.code(), c.code);
    EXPECT_EQ(loaded.status.reason(), c.reason);
    EXPECT_EQ(loaded.status.subject(), dir.File(c.name));
    EXPECT_FALSE(loaded.grid_changed);
  }
}

TEST(TableFile, SaveAndLoadAtAChinesePath) {
  TempDir dir;
  // The grid takes GBK paths while TempDir works in UTF-8, so the folder is converted here.
  // Finding the file under its UTF-8 name then shows that the save converted the path back.
  Text path = Utf8ToGbk(dir.path()) + "/" + Gbk("涨停原因.txt");
  auto t = DownloadedTable(2);
  ASSERT_TRUE(t->SaveToFile(path));
  EXPECT_TRUE(dir.Exists("涨停原因.txt"));
  auto other = MakeBoardTable();
  ASSERT_TRUE(other->LoadFromFile(path));
  EXPECT_EQ(other->RowCount(), 7);
  EXPECT_EQ(other->CellAt(2, 1).text, "600512");
  EXPECT_FALSE(other->LoadFromFile(path + "-missing"));
  EXPECT_EQ(other->RowCount(), 7);
}

}  // namespace
