// The table file against files written by hand, offset by offset, from the
// format's own numbers: a version-6 file with a distinct value in every
// setting, which the writer must produce byte for byte and the reader must give
// back field by field, and small files of versions 1 to 5.
#include <gtest/gtest.h>

#include <cstring>

#include "grid/grid_model.h"
#include "tests/support/old_table_files.h"

namespace {

// GBK bytes, spelled out so that no conversion takes part.
const std::string kCodeGbk = "\xB4\xFA\xC2\xEB";     // 代码
const std::string kLimitUpGbk = "\xD5\xC7\xCD\xA3";  // 涨停
const std::string kPicture = "BM\x01\x02\x03\x04\x05\x06\x07\x08";

// A text with the zero byte that ends it in a version-6 content record.
std::string Zeroed(const std::string& text) { return text + '\0'; }

// The settings at offsets 0 to 80 of the settings block, in the block's order.
struct BlockSettings {
  int32_t rows, columns, fixed_rows, fixed_columns, row_height, column_width;
  uint32_t grid_line_colour, background, text_colour, focus_frame;
  int32_t grid_lines, row_resizing, column_resizing, editable, print_dialog, selection, print_option2, banding,
      banding_by_rows;
  uint32_t banding_odd, banding_even;
};

// A settings block of `size` bytes holding `b`, all else zero.
LittleEndianBytes SettingsBlock(size_t size, const BlockSettings& b) {
  LittleEndianBytes block;
  block.Zeros(size)
      .IntAt(0, b.rows)
      .IntAt(4, b.columns)
      .IntAt(8, b.fixed_rows)
      .IntAt(12, b.fixed_columns)
      .IntAt(16, b.row_height)
      .IntAt(20, b.column_width)
      .IntAt(24, static_cast<int32_t>(b.grid_line_colour))
      .IntAt(28, static_cast<int32_t>(b.background))
      .IntAt(32, static_cast<int32_t>(b.text_colour))
      .IntAt(36, static_cast<int32_t>(b.focus_frame))
      .IntAt(40, b.grid_lines)
      .IntAt(44, b.row_resizing)
      .IntAt(48, b.column_resizing)
      .IntAt(52, b.editable)
      .IntAt(56, b.print_dialog)
      .IntAt(60, b.selection)
      .IntAt(64, b.print_option2)
      .IntAt(68, b.banding)
      .IntAt(72, b.banding_by_rows)
      .IntAt(76, static_cast<int32_t>(b.banding_odd))
      .IntAt(80, static_cast<int32_t>(b.banding_even));
  return block;
}

// A grid of default cells with the settings `b`, built through the model.
GridModel GridWith(const BlockSettings& b) {
  GridModel g;
  GridSettings& s = g.settings();
  s.default_row_height = b.row_height;
  s.default_column_width = b.column_width;
  g.SetRowCount(b.rows);
  g.SetColumnCount(b.columns);
  g.SetFixedRowCount(b.fixed_rows);
  g.SetFixedColumnCount(b.fixed_columns);
  s.grid_line_colour = b.grid_line_colour;
  s.cell_background = b.background;
  s.cell_text_colour = b.text_colour;
  s.focus_frame_colour = b.focus_frame;
  s.grid_lines = b.grid_lines;
  s.row_resizing = b.row_resizing != 0;
  s.column_resizing = b.column_resizing != 0;
  s.editable = b.editable != 0;
  s.print_dialog = b.print_dialog;
  s.selection = b.selection != 0;
  s.print_option2 = b.print_option2;
  s.banding = b.banding != 0;
  s.banding_by_rows = b.banding_by_rows;
  s.banding_odd = b.banding_odd;
  s.banding_even = b.banding_even;
  return g;
}

// A distinct value in every setting; grid lines vertical only, banding by columns.
constexpr BlockSettings kVersion6Settings = {
    .rows = 4,
    .columns = 3,
    .fixed_rows = 1,
    .fixed_columns = 0,
    .row_height = 21,
    .column_width = 57,
    .grid_line_colour = 0x112233,
    .background = 0x445566,
    .text_colour = 0x778899,
    .focus_frame = 0xAABBCC,
    .grid_lines = 2,
    .row_resizing = 0,
    .column_resizing = 1,
    .editable = 0,
    .print_dialog = 1,
    .selection = 0,
    .print_option2 = 7,
    .banding = 1,
    .banding_by_rows = 0,
    .banding_odd = 0x102030,
    .banding_even = 0x405060,
};

// The version-6 file: 4 rows and 3 columns, one fixed row, a list column, a
// merged range and a record in every per-cell section.
std::string Version6Fixture() {
  LittleEndianBytes block = SettingsBlock(464, kVersion6Settings);
  block
      .IntAt(84, 1)    // column types
      .IntAt(88, 1)    // merged ranges
      .IntAt(92, 5)    // contents
      .IntAt(96, 1)    // fonts
      .IntAt(100, 1)   // background colours
      .IntAt(104, 1)   // text colours
      .IntAt(108, 1)   // formats
      .IntAt(112, 1)   // diagonal lines
      .IntAt(116, 1)   // picture insets
      .IntAt(120, 1)   // masked
      .IntAt(124, 9)   // states
      .IntAt(128, 1)   // row formulas
      .IntAt(132, 1)   // column totals
      .IntAt(424, 33)  // print title height
      .IntAt(428, 0)   // print title bold
      .IntAt(432, 3)   // print title alignment: right
      .IntAt(436, 11)  // seven page-layout integers
      .IntAt(440, 12)
      .IntAt(444, 13)
      .IntAt(448, 14)
      .IntAt(452, 15)
      .IntAt(456, 16)
      .IntAt(460, 17);
  std::string settings = block.bytes();
  settings.replace(136, kLimitUpGbk.size(), kLimitUpGbk);  // print title, 256 bytes
  settings.replace(392, 6, "SimHei");                      // its face name, 32 bytes

  LittleEndianBytes f;
  f.Raw("EGRD").Int(6).Short(0).Short(0).Raw(settings);
  f.Int(25).Int(26).Int(27).Int(28);  // row heights
  f.Int(70).Int(71).Int(72);          // column widths
  // Column type: column 2, a list column (104), texts A and B, values A and B, two items.
  f.Int(2).Int(104).Field("ab", 8).Field("cdef", 12).Int(201).Int(3).Int(2).Field("x", 100).Field("y", 100);
  f.Int(2).Int(1).Int(2).Int(1).Int(3).Int(2);  // merged range: master (2, 1), rows 2 to 3, columns 1 to 2
  // Contents: row, column, L, the text and its zero, check state, picture size, picture.
  f.Int(0).Int(0).Int(3).Raw(Zeroed("No")).Int(0).Int(0);
  f.Int(0).Int(1).Int(5).Raw(Zeroed(kCodeGbk)).Int(0).Int(0);
  f.Int(1).Int(1).Int(7).Raw(Zeroed("600519")).Int(0).Int(0);
  f.Int(1).Int(2).Int(2).Raw(Zeroed("x")).Int(1).Int(0);
  f.Int(2).Int(1).Int(1).Raw(Zeroed("")).Int(0).Int(10).Raw(kPicture);
  // Font of (3, 2) as a LOGFONTA: height, width, escapement, orientation, weight, then eight bytes and the face.
  f.Int(3).Int(2).Int(-16).Int(5).Int(6).Int(7).Int(700);
  f.Raw(std::string("\x01\x00\x01\x86\x03\x02\x04\x31", 8)).Field("KaiTi", 32);
  f.Int(1).Int(1).Int(0x135790);  // background colour
  f.Int(1).Int(2).Int(0x246801);  // text colour
  f.Int(3).Int(1).Int(0x815);     // format
  f.Int(3).Int(2).Int(2);         // diagonal line
  f.Int(2).Int(2).Int(4);         // picture inset
  f.Int(1).Int(1).Int(1);         // masked
  const int32_t states[][3] = {{0, 0, 0x10}, {0, 1, 0x10}, {0, 2, 0x18}, {1, 1, 0x20}, {1, 2, 0x28},
                               {2, 1, 0x20}, {2, 2, 0x40}, {3, 1, 0x40}, {3, 2, 0x40}};
  for (const auto& s : states) f.Int(s[0]).Int(s[1]).Int(s[2]);
  f.Int(2).Int(1).Int(9).Int(0);  // row formula
  f.Int(1).Int(2).Int(3).Int(0);  // column total
  return f.bytes();
}

// The grid that the version-6 file describes, built through the model.
GridModel Version6Grid() {
  GridModel g = GridWith(kVersion6Settings);
  PrintSettings& p = g.print_settings();
  p = {kLimitUpGbk, "SimHei", 33, 0, 3, {11, 12, 13, 14, 15, 16, 17}};
  for (int32_t r = 0; r < 4; ++r) g.SetRowHeight(r, 25 + r);
  for (int32_t c = 0; c < 3; ++c) g.SetColumnWidth(c, 70 + c);
  g.column_types().push_back({2, kColumnList, "ab", "cdef", 201, 3, {"x", "y"}});
  g.merged_ranges().push_back({2, 1, 2, 1, 3, 2});
  g.MutableCellAt(0, 0).text = "No";
  g.MutableCellAt(0, 1).text = kCodeGbk;
  Cell& code = g.MutableCellAt(1, 1);
  code.text = "600519";
  code.background = 0x135790;
  code.masked = 1;
  Cell& item = g.MutableCellAt(1, 2);
  item.text = "x";
  item.check = 1;
  item.text_colour = 0x246801;
  g.MutableCellAt(2, 1).picture = kPicture;
  g.MutableCellAt(2, 1).merge_master = 1;
  g.MutableCellAt(2, 2).picture_inset = 4;
  g.MutableCellAt(3, 1).format = 0x815;
  Cell& styled = g.MutableCellAt(3, 2);
  styled.diagonal = 2;
  styled.font = {-16, 5, 6, 7, 700, 1, 0, 1, 0x86, 3, 2, 4, 0x31, "KaiTi"};
  const uint32_t states[4][3] = {{0x10, 0x10, 0x18}, {0, 0x20, 0x28}, {0, 0x20, 0x40}, {0, 0x40, 0x40}};
  for (int32_t r = 0; r < 4; ++r) {
    for (int32_t c = 0; c < 3; ++c) g.SetCellState(r, c, states[r][c]);
  }
  g.row_formulas().push_back({2, 1, 9, 0});
  g.column_totals().push_back({1, 2, 3, 0});
  return g;
}

// Where two byte strings first differ, for a readable failure.
size_t FirstDifference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

void ExpectSameFont(const LogFont& a, const LogFont& b) {
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.escapement, b.escapement);
  EXPECT_EQ(a.orientation, b.orientation);
  EXPECT_EQ(a.weight, b.weight);
  EXPECT_EQ(a.italic, b.italic);
  EXPECT_EQ(a.underline, b.underline);
  EXPECT_EQ(a.strike_out, b.strike_out);
  EXPECT_EQ(a.char_set, b.char_set);
  EXPECT_EQ(a.out_precision, b.out_precision);
  EXPECT_EQ(a.clip_precision, b.clip_precision);
  EXPECT_EQ(a.quality, b.quality);
  EXPECT_EQ(a.pitch_and_family, b.pitch_and_family);
  EXPECT_EQ(std::memcmp(a.face_name, b.face_name, sizeof a.face_name), 0) << a.face_name << " / " << b.face_name;
}

// Every field the table file stores, compared one by one.
void ExpectSameGrid(const GridModel& got, const GridModel& want) {
  ASSERT_EQ(got.RowCount(), want.RowCount());
  ASSERT_EQ(got.ColumnCount(), want.ColumnCount());
  EXPECT_EQ(got.FixedRowCount(), want.FixedRowCount());
  EXPECT_EQ(got.FixedColumnCount(), want.FixedColumnCount());
  const GridSettings &g = got.settings(), &w = want.settings();
  EXPECT_EQ(g.default_row_height, w.default_row_height);
  EXPECT_EQ(g.default_column_width, w.default_column_width);
  EXPECT_EQ(g.grid_line_colour, w.grid_line_colour);
  EXPECT_EQ(g.cell_background, w.cell_background);
  EXPECT_EQ(g.cell_text_colour, w.cell_text_colour);
  EXPECT_EQ(g.focus_frame_colour, w.focus_frame_colour);
  EXPECT_EQ(g.grid_lines, w.grid_lines);
  EXPECT_EQ(g.row_resizing, w.row_resizing);
  EXPECT_EQ(g.column_resizing, w.column_resizing);
  EXPECT_EQ(g.editable, w.editable);
  EXPECT_EQ(g.print_dialog, w.print_dialog);
  EXPECT_EQ(g.selection, w.selection);
  EXPECT_EQ(g.print_option2, w.print_option2);
  EXPECT_EQ(g.banding, w.banding);
  EXPECT_EQ(g.banding_by_rows, w.banding_by_rows);
  EXPECT_EQ(g.banding_odd, w.banding_odd);
  EXPECT_EQ(g.banding_even, w.banding_even);
  const PrintSettings &gp = got.print_settings(), &wp = want.print_settings();
  EXPECT_EQ(gp.title, wp.title);
  EXPECT_EQ(gp.face_name, wp.face_name);
  EXPECT_EQ(gp.title_height, wp.title_height);
  EXPECT_EQ(gp.title_bold, wp.title_bold);
  EXPECT_EQ(gp.title_alignment, wp.title_alignment);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(gp.page_layout[i], wp.page_layout[i]) << "page-layout integer " << i;
  for (int32_t r = 0; r < want.RowCount(); ++r) EXPECT_EQ(got.RowHeight(r), want.RowHeight(r)) << "row " << r;
  for (int32_t c = 0; c < want.ColumnCount(); ++c) EXPECT_EQ(got.ColumnWidth(c), want.ColumnWidth(c)) << "column " << c;
  ASSERT_EQ(got.column_types().size(), want.column_types().size());
  for (size_t i = 0; i < want.column_types().size(); ++i) {
    const ColumnType &a = got.column_types()[i], &b = want.column_types()[i];
    EXPECT_EQ(a.column, b.column);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.text_a, b.text_a);
    EXPECT_EQ(a.text_b, b.text_b);
    EXPECT_EQ(a.value_a, b.value_a);
    EXPECT_EQ(a.value_b, b.value_b);
    EXPECT_EQ(a.items, b.items);
  }
  ASSERT_EQ(got.merged_ranges().size(), want.merged_ranges().size());
  for (size_t i = 0; i < want.merged_ranges().size(); ++i) {
    const MergedRange &a = got.merged_ranges()[i], &b = want.merged_ranges()[i];
    EXPECT_EQ((std::array{a.master_row, a.master_column, a.top, a.left, a.bottom, a.right}),
              (std::array{b.master_row, b.master_column, b.top, b.left, b.bottom, b.right}));
  }
  auto same_rules = [](const std::vector<GridRule>& a, const std::vector<GridRule>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < b.size(); ++i) {
      EXPECT_EQ((std::array{a[i].a, a[i].b, a[i].c, a[i].d}), (std::array{b[i].a, b[i].b, b[i].c, b[i].d}));
    }
  };
  same_rules(got.row_formulas(), want.row_formulas());
  same_rules(got.column_totals(), want.column_totals());
  for (int32_t r = 0; r < want.RowCount(); ++r) {
    for (int32_t c = 0; c < want.ColumnCount(); ++c) {
      SCOPED_TRACE(testing::Message() << "cell " << r << "," << c);
      const Cell &a = got.CellAt(r, c), &b = want.CellAt(r, c);
      EXPECT_EQ(a.text, b.text);
      EXPECT_EQ(a.format, b.format);
      EXPECT_EQ(a.state, b.state);
      EXPECT_EQ(a.background, b.background);
      EXPECT_EQ(a.text_colour, b.text_colour);
      ExpectSameFont(a.font, b.font);
      EXPECT_EQ(a.picture, b.picture);
      EXPECT_EQ(a.check, b.check);
      EXPECT_EQ(a.diagonal, b.diagonal);
      EXPECT_EQ(a.picture_inset, b.picture_inset);
      EXPECT_EQ(a.masked, b.masked);
      EXPECT_EQ(a.merge_master, b.merge_master);
    }
  }
}

TEST(TableFileFixture, WriterProducesTheVersion6FileByteForByte) {
  const std::string fixture = Version6Fixture();
  ASSERT_EQ(fixture.size(), 1176u);
  const std::string written = EncodeTableFile(Version6Grid());
  EXPECT_EQ(written.size(), fixture.size());
  EXPECT_TRUE(written == fixture) << "first difference at byte " << FirstDifference(written, fixture);
}

TEST(TableFileFixture, ReaderGivesBackEveryFieldOfTheVersion6File) {
  const std::string fixture = Version6Fixture();
  GridModel loaded;
  TableLoadResult result = DecodeTableFile(fixture, loaded);
  ASSERT_TRUE(result.ok()) << result.status.reason();
  ExpectSameGrid(loaded, Version6Grid());
  // Every loaded text outside row 0 has a state record, so the file comes back unchanged.
  const std::string again = EncodeTableFile(loaded);
  EXPECT_TRUE(again == fixture) << "first difference at byte " << FirstDifference(again, fixture);
}

// A 3 x 2 grid in versions 1 to 5, each version with the sections it has. The
// seven on-off settings (offsets 44 to 72) take values in the version-6 file,
// the odd and the even versions such that no two settings agree in all three,
// so a setting read from another one's offset shows in one of them.
struct OldVersion {
  int32_t version;
  size_t block_size;
  bool states, row_formula, column_total, print_title;
};

const std::string kLongText = [] {
  std::string text;
  for (int i = 0; i < 256; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}();

// Grid lines horizontal only, banding by columns.
BlockSettings OldVersionSettings(const OldVersion& v) {
  const int32_t even = v.version % 2 == 0 ? 1 : 0;
  return {.rows = 3,
          .columns = 2,
          .fixed_rows = 1,
          .fixed_columns = 1,
          .row_height = 19,
          .column_width = 66,
          .grid_line_colour = 0x0A0B0C,
          .background = 0x0D0E0F,
          .text_colour = 0x101112,
          .focus_frame = 0x131415,
          .grid_lines = 1,
          .row_resizing = 1,
          .column_resizing = 0,
          .editable = 1 - even,
          .print_dialog = even,
          .selection = even,
          .print_option2 = 5,
          .banding = 1 - even,
          .banding_by_rows = 0,
          .banding_odd = 0x161718,
          .banding_even = 0x191A1B};
}

std::string OldVersionFixture(const OldVersion& v) {
  LittleEndianBytes block = SettingsBlock(v.block_size, OldVersionSettings(v));
  block
      .IntAt(92, 2)    // contents
      .IntAt(108, 1);  // formats
  if (v.states) block.IntAt(124, 5);
  if (v.row_formula) block.IntAt(128, 1);
  if (v.column_total) block.IntAt(132, 1);
  std::string settings = block.bytes();
  if (v.print_title) {
    LittleEndianBytes print;
    print.Field("Board", 256).Field("FangSong", 32).Int(18).Int(0).Int(1);
    for (int32_t i = 1; i <= 7; ++i) print.Int(i);
    settings.replace(136, 328, print.bytes());
  }
  LittleEndianBytes f;
  f.Raw("EGRD").Int(v.version).Short(0).Short(0).Raw(settings);
  f.Int(23).Int(22).Int(21);  // row heights
  f.Int(61).Int(62);          // column widths
  // Contents: row, column, a 256-byte text field, check state, picture size.
  f.Int(0).Int(1).Field(kLimitUpGbk, 256).Int(0).Int(0);
  f.Int(2).Int(1).Raw(kLongText).Int(1).Int(0);  // a text filling its field, no zero after it
  f.Int(1).Int(0).Int(0x826);                    // format
  if (v.states) f.Int(0).Int(0).Int(0x10).Int(0).Int(1).Int(0x18).Int(1).Int(0).Int(0x10).Int(2).Int(0).Int(0x10);
  if (v.states) f.Int(2).Int(1).Int(0x08);
  if (v.row_formula) f.Int(1).Int(0).Int(4).Int(1);
  if (v.column_total) f.Int(1).Int(1).Int(2).Int(0);
  return f.bytes();
}

TEST(TableFileFixture, OlderVersionsReadFieldByField) {
  const OldVersion versions[] = {
      {1, 124, false, false, false, false}, {2, 128, true, false, false, false}, {3, 132, true, true, false, false},
      {4, 136, true, true, true, false},    {5, 464, true, true, true, true},
  };
  for (const OldVersion& v : versions) {
    SCOPED_TRACE(testing::Message() << "version " << v.version);
    GridModel g;
    TableLoadResult result = DecodeTableFile(OldVersionFixture(v), g);
    ASSERT_TRUE(result.ok()) << result.status.reason();
    GridModel want = GridWith(OldVersionSettings(v));
    for (int32_t r = 0; r < 3; ++r) want.SetRowHeight(r, 23 - r);
    for (int32_t c = 0; c < 2; ++c) want.SetColumnWidth(c, 61 + c);
    want.MutableCellAt(0, 1).text = kLimitUpGbk;
    want.MutableCellAt(2, 1).text = kLongText;
    want.MutableCellAt(2, 1).check = 1;
    want.MutableCellAt(1, 0).format = 0x826;
    // Without state records the loaded text marks its cell modified; with them the record's word stands.
    want.SetCellState(2, 1, v.states ? 0x08 : 0x20);
    if (v.states) want.SetCellState(0, 1, 0x18);
    if (v.row_formula) want.row_formulas().push_back({1, 0, 4, 1});
    if (v.column_total) want.column_totals().push_back({1, 1, 2, 0});
    if (v.print_title) want.print_settings() = {"Board", "FangSong", 18, 0, 1, {1, 2, 3, 4, 5, 6, 7}};
    ExpectSameGrid(g, want);
  }
}

}  // namespace
