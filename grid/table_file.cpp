// The table file's codec (grid/table_file.h): its validation, its reader, and
// its save and load at a path; the writer is TableRecords'.
#include "grid/table_file.h"

#include <algorithm>
#include <cstring>

#include "grid/byte_io.h"
#include "grid/merged_ranges.h"
#include "grid/table_format.h"
#include "grid/table_records.h"
#include "platform/atomic_file.h"
#include "platform/encoding.h"
#include "platform/read_file.h"

using namespace table_format;

namespace {

bool ReadFont(ByteReader& r, LogFont* f) {
  std::string_view flags, face;
  if (!r.Int(&f->height) || !r.Int(&f->width) || !r.Int(&f->escapement) || !r.Int(&f->orientation) ||
      !r.Int(&f->weight) || !r.Bytes(8, &flags) || !r.Bytes(sizeof f->face_name, &face)) {
    return false;
  }
  uint8_t* fields[8] = {&f->italic,        &f->underline,      &f->strike_out, &f->char_set,
                        &f->out_precision, &f->clip_precision, &f->quality,    &f->pitch_and_family};
  for (int i = 0; i < 8; ++i) *fields[i] = static_cast<uint8_t>(flags[i]);
  std::memcpy(f->face_name, face.data(), sizeof f->face_name);
  return true;
}

}  // namespace

std::string EncodeTableFile(const Table& table) { return TableRecords().Encode(table)->Bytes(); }

namespace {

// The flag in the result says whether the grid has been changed: false here, since every refusal
// comes before DecodeTableFile clears it.
TableLoadResult Refuse(std::string why) {
  return {Status::Failure(Status::Code::kBadData, std::move(why), "load"), false};
}
// Used once the grid has been cleared and partly filled, hence true: the table it held before is
// gone, and what was read up to the damage stays in it.
TableLoadResult Damaged(std::string why) {
  return {Status::Failure(Status::Code::kBadData, std::move(why), "load"), true};
}

// Checks a file's size and header: `head` is its first bytes, at least the
// header's unless the file is shorter.
TableLoadResult ValidateHead(std::string_view head, uint64_t size) {
  // `size` is the whole file's length, which may be more than `head` holds, so the check also
  // works from the first bytes alone. The lengths are tested before the magic and the version so
  // that those bytes exist when they are read.
  if (size > kMaxFileBytes) {
    return Refuse("file of " + std::to_string(size) + " bytes is larger than the " + std::to_string(kMaxFileBytes) +
                  " bytes a table file may have");
  }
  if (size < kMinimumFileSize) {
    return Refuse("file too short: " + std::to_string(size) + " bytes, a table file has at least " +
                  std::to_string(kMinimumFileSize));
  }
  if (head.compare(0, 4, std::string_view(kMagic, 4)) != 0) return Refuse("wrong magic: not a table file");
  int32_t version = IntAt(head, 4);
  if (version < kOldestVersion || version > kWrittenVersion) {
    return Refuse("unsupported version " + std::to_string(version));
  }
  return {Status::Ok(), false};
}

// Checks the header and the fixed-size sections before the grid is touched.
TableLoadResult Validate(std::string_view data) {
  if (TableLoadResult head = ValidateHead(data, data.size()); !head) return head;
  const int32_t version = IntAt(data, 4);
  ByteReader r(data);
  r.Seek(kHeaderSize);
  std::string_view block;
  if (!r.Bytes(SettingsBlockSize(version), &block)) return Refuse("settings block ends early");
  // Read as unsigned, a negative count turns into a huge one and fails as a section that ends
  // early. The products below are made in 64 bits: in 32 bits 0x40000001 rows would wrap to 4
  // bytes and pass.
  uint32_t rows = static_cast<uint32_t>(IntAt(block, 0)), columns = static_cast<uint32_t>(IntAt(block, 4));
  if (!r.Skip(4ull * rows)) return Refuse("row heights end early");
  if (!r.Skip(4ull * columns)) return Refuse("column widths end early");
  uint32_t types = static_cast<uint32_t>(IntAt(block, kCountColumnTypes));
  // Rejects an impossible count before the loop starts: with 400 bytes left, at most 10 records of
  // 40 bytes get through.
  if (4ull * types * 10 > r.remaining()) return Refuse("column-type records end early");
  for (uint32_t i = 0; i < types; ++i) {
    int32_t items = 0;
    if (!r.Skip(kColumnTypeRecordSize - 4) || !r.Int(&items)) return Refuse("column-type records end early");
    if (!r.Skip(kColumnTypeItemSize * static_cast<uint64_t>(static_cast<uint32_t>(items)))) {
      return Refuse("column-type items end early");
    }
  }
  uint32_t merged = static_cast<uint32_t>(IntAt(block, kCountMergedRanges));
  if (kMergedRangeRecordSize * static_cast<uint64_t>(merged) > r.remaining()) {
    return Refuse("merged-range records end early");
  }
  int32_t fixed_rows = IntAt(block, 8), fixed_columns = IntAt(block, 12);
  // DecodeTableFile counts on this: SetFixedRowCount and SetFixedColumnCount enlarge a grid that
  // is smaller than their count, which would override the size the file declares.
  if (fixed_rows < 0 || fixed_columns < 0 || static_cast<uint32_t>(fixed_rows) > rows ||
      static_cast<uint32_t>(fixed_columns) > columns) {
    return Refuse("fixed row or column count outside the grid");
  }
  if (!TableFitsFile(rows, columns)) {
    return Refuse("grid of " + std::to_string(rows) + " x " + std::to_string(columns) + " cells is more than the " +
                  std::to_string(kMaxCells) + " cells a table may have");
  }
  return {Status::Ok(), false};
}

}  // namespace

TableLoadResult DecodeTableFile(std::string_view data, Table& grid) {
  // Nothing in the grid is touched until this has passed. After that the sections are read
  // strictly in file order, as each starts where the one before ended. Up to the merged ranges the
  // read results go unchecked, because Validate has already measured those bytes.
  TableLoadResult valid = Validate(data);
  if (!valid) return valid;

  ByteReader r(data);
  r.Seek(4);
  int32_t version = 0;
  r.Int(&version);
  r.Seek(kHeaderSize);
  grid.Clear();
  std::string_view block;
  r.Bytes(SettingsBlockSize(version), &block);
  auto at = [&](size_t offset) { return IntAt(block, offset); };

  GridSettings& s = grid.settings;
  PrintSettings& p = grid.print;
  if (version >= 5) {
    ByteReader pr(block.substr(kPrintTitle));
    pr.Field(kPrintTitleSize, &p.title);
    pr.Field(kPrintFaceNameSize, &p.face_name);
    pr.Int(&p.title_height);
    pr.Int(&p.title_bold);
    pr.Int(&p.title_alignment);
    for (int32_t& v : p.page_layout) pr.Int(&v);
  }
  // The counts go in while the grid is empty, so no formats are copied down into new rows. The
  // sizes they fill in are provisional and are replaced by the file's own below. The fixed counts
  // come after both, so that they find their rows and columns in place.
  grid.SetRowCount(at(0));
  s.default_row_height = at(16);
  grid.SetColumnCount(at(4));
  s.default_column_width = at(20);
  grid.SetFixedRowCount(at(8));
  grid.SetFixedColumnCount(at(12));
  s.grid_line_colour = static_cast<uint32_t>(at(24));
  s.cell_background = static_cast<uint32_t>(at(28));
  s.cell_text_colour = static_cast<uint32_t>(at(32));
  s.focus_frame_colour = static_cast<uint32_t>(at(36));
  s.grid_lines = at(40);
  s.row_resizing = at(44) != 0;
  s.column_resizing = at(48) != 0;
  s.editable = at(52) != 0;
  s.print_dialog = at(56);
  s.selection = at(60) != 0;
  s.print_option2 = at(64);
  // Banding is only recorded here, not applied: the cells' colours come from the background
  // records, and InsertRow is what bands the grid again.
  s.banding = at(68) != 0;
  s.banding_by_rows = at(72);
  s.banding_odd = static_cast<uint32_t>(at(76));
  s.banding_even = static_cast<uint32_t>(at(80));

  // The file's own counts, validated against its length, say how many sizes it holds.
  const int32_t minimum = s.grid_line_width + 6;
  for (int32_t i = 0, n = at(0); i < n; ++i) {
    int32_t h = 0;
    r.Int(&h);
    // With a line width of 1 the minimum is 7, so a stored height of 3, 0 or below becomes 7.
    grid.row_heights[i] = std::max(h, minimum);
  }
  for (int32_t i = 0, n = at(4); i < n; ++i) {
    int32_t w = 0;
    r.Int(&w);
    grid.column_widths[i] = std::max(w, minimum);
  }
  for (int32_t i = 0, n = at(kCountColumnTypes); i < n; ++i) {
    ColumnType t;
    int32_t items = 0;
    r.Int(&t.column);
    r.Int(&t.type);
    r.Field(kColumnTypeTextASize, &t.text_a);
    r.Field(kColumnTypeTextBSize, &t.text_b);
    r.Int(&t.value_a);
    r.Int(&t.value_b);
    r.Int(&items);
    // The count is backed by bytes Validate has walked, so it cannot be negative or ask for more
    // items than the file holds.
    t.items.resize(static_cast<size_t>(items));
    for (Text& item : t.items) r.Field(kColumnTypeItemSize, &item);
    grid.column_types.push_back(std::move(t));
  }
  for (int32_t i = 0, n = at(kCountMergedRanges); i < n; ++i) {
    MergedRange m;
    for (int32_t* v : {&m.master_row, &m.master_column, &m.top, &m.left, &m.bottom, &m.right}) r.Int(v);
    grid.merged_ranges.push_back(m);
  }
  MarkMergedRanges(grid);

  // From here on the counts are taken as they stand: a negative one runs no loop, and one too
  // large ends in Damaged at the first record that is cut off.
  for (int32_t i = 0, n = at(kCountContents); i < n; ++i) {
    int32_t row = 0, column = 0, check = 0, picture_size = 0;
    Text text;
    if (!r.Int(&row) || !r.Int(&column)) return Damaged("cell-content record " + std::to_string(i) + " ends early");
    if (version >= 6) {
      int32_t length = 0;
      std::string_view raw;
      if (!r.Int(&length)) return Damaged("cell-content record " + std::to_string(i) + " ends early");
      if (length < 1) return Damaged("cell-content record " + std::to_string(i) + " has a text length below 1");
      if (!r.Bytes(static_cast<size_t>(length), &raw)) {
        return Damaged("cell-content record " + std::to_string(i) + " claims more text than the file holds");
      }
      // The text ends at the first NUL: the four bytes 'a', 'b', NUL, 'x' give "ab". Without a
      // NUL, find returns npos and all the bytes are kept.
      text.assign(raw.substr(0, raw.find('\0')));
    } else if (!r.Field(kOldCellTextSize, &text)) {
      return Damaged("cell-content record " + std::to_string(i) + " ends early");
    }
    std::string_view picture;
    if (!r.Int(&check) || !r.Int(&picture_size)) {
      return Damaged("cell-content record " + std::to_string(i) + " ends early");
    }
    // A size of 0 or below means no picture; only a positive one is followed by bytes.
    if (picture_size > 0 && !r.Bytes(static_cast<size_t>(picture_size), &picture)) {
      return Damaged("cell-content record " + std::to_string(i) + " claims more picture bytes than the file holds");
    }
    // A record outside the grid is dropped only after it has been read to its end, so that the
    // next one starts at the right byte.
    if (!grid.CellExists(row, column)) continue;
    if (picture_size > 0) grid.MutableCellAt(row, column).picture.assign(picture);
    // Needs the column types read above: outside the fixed cells, a number column with 2 decimals
    // stores "3.14159" as "3.14". The modified bit this may set can still be replaced by a state
    // record further down.
    grid.SetCellTextAsEdited(row, column, text);
    grid.MutableCellAt(row, column).check = check;
  }

  for (int32_t i = 0, n = at(kCountFonts); i < n; ++i) {
    int32_t row = 0, column = 0;
    LogFont font;
    if (!r.Int(&row) || !r.Int(&column) || !ReadFont(r, &font)) return Damaged("cell-font records end early");
    if (grid.CellExists(row, column)) grid.MutableCellAt(row, column).font = font;
  }

  // These sections share one record layout of row, column and value and differ only in the field
  // they set. A null `apply` stands for the state, which needs a mask.
  struct ValueSection {
    size_t count_offset;
    const char* name;
    void (*apply)(Cell&, uint32_t);
  };
  const ValueSection sections[] = {
      {kCountBackgrounds, "background-colour", [](Cell& c, uint32_t v) { c.background = v; }},
      {kCountTextColours, "text-colour", [](Cell& c, uint32_t v) { c.text_colour = v; }},
      {kCountFormats, "format", [](Cell& c, uint32_t v) { c.format = v; }},
      {kCountDiagonals, "diagonal-line", [](Cell& c, uint32_t v) { c.diagonal = static_cast<int32_t>(v); }},
      {kCountInsets, "picture-inset", [](Cell& c, uint32_t v) { c.picture_inset = static_cast<int32_t>(v); }},
      {kCountMasked, "masked", [](Cell& c, uint32_t v) { c.masked = static_cast<int32_t>(v); }},
      {kCountStates, "state", nullptr},
  };
  for (const ValueSection& section : sections) {
    // A count that lies past this version's settings block means the version has no such section,
    // and reading it would leave the block. The break also gives up the entries after it, so a
    // section must not be listed behind one that older versions lack unless they lack it too.
    if (section.count_offset >= SettingsBlockSize(version)) break;
    for (int32_t i = 0, n = at(section.count_offset); i < n; ++i) {
      int32_t row = 0, column = 0;
      uint32_t value = 0;
      if (!r.Int(&row) || !r.Int(&column) || !r.UInt(&value)) {
        return Damaged(std::string(section.name) + " records end early");
      }
      if (!grid.CellExists(row, column)) continue;
      Cell& cell = grid.MutableCellAt(row, column);
      if (section.apply) {
        section.apply(cell, value);
      } else {
        // Replaces the whole state, so the fixed, merged and modified bits become those of the
        // record. It has to follow the contents, whose loading would otherwise set the modified
        // bit again.
        cell.state = value & ~kStateFocus;  // the focus is not kept in the file
      }
    }
  }
  const std::pair<size_t, std::vector<GridRule>*> rule_sections[] = {{kCountRowFormulas, &grid.row_formulas},
                                                                     {kCountColumnTotals, &grid.column_totals}};
  for (const auto& [offset, rules] : rule_sections) {
    if (offset >= SettingsBlockSize(version)) break;
    for (int32_t i = 0, n = at(offset); i < n; ++i) {
      GridRule rule;
      if (!r.Int(&rule.a) || !r.Int(&rule.b) || !r.Int(&rule.c) || !r.Int(&rule.d)) {
        return Damaged(offset == kCountRowFormulas ? "row-formula rules end early" : "column-total rules end early");
      }
      rules->push_back(rule);
    }
  }
  return {Status::Ok(), true};
}

Status TableFileFits(uint64_t size, const std::string& path) {
  // The same bound as in ValidateHead, so that a table is not saved at a size the loader would
  // refuse; exactly kMaxFileBytes passes both.
  if (size <= kMaxFileBytes) return Status::Ok();
  return Status::Failure(Status::Code::kTooLarge,
                         "the table's file would be " + std::to_string(size) + " bytes, more than the " +
                             std::to_string(kMaxFileBytes) + " bytes a table file may have",
                         "replace", path);
}

Status SaveTableFile(const Table& table, const Text& path, const FileWriter& writer) {
  const std::string utf8_path = GbkToUtf8(path);
  const std::string bytes = EncodeTableFile(table);
  // The whole file is built in memory and measured before the replacement starts, so a table that
  // is too large leaves the file at `path` as it was.
  if (Status fits = TableFileFits(bytes.size(), utf8_path); !fits) return fits;
  return ReplaceFileAtomically(utf8_path, bytes, writer);
}

TableLoadResult ReadTableFile(const std::string& path, std::string* data, ReadSharing sharing) {
  TableLoadResult refused;
  // The callback keeps its verdict in `refused`, so that after a failed read a bad header can be
  // told from a failure to read, and the header's own reason is reported.
  const FileHeadCheck head{kHeaderSize, [&refused](std::string_view first, uint64_t size) {
                             refused = ValidateHead(first, size);
                             return refused.status;
                           }};
  if (Status read = ReadWholeFile(path, data, sharing, head); !read) {
    if (!refused) return {refused.status.About("load", path), false};
    return {read, false};
  }
  return {Status::Ok(), false};
}

TableLoadResult LoadTableFile(Table& table, const Text& path) {
  const std::string utf8_path = GbkToUtf8(path);
  std::string data;
  if (TableLoadResult read = ReadTableFile(utf8_path, &data); !read) return read;
  TableLoadResult result = DecodeTableFile(data, table);
  result.status = result.status.About("load", utf8_path);
  return result;
}

TableFileSummary SummariseTableFile(std::string_view data) {
  TableFileSummary summary;
  summary.size = data.size();
  if (data.size() < kHeaderSize) return summary;
  summary.version = IntAt(data, 4);
  // Only the choice of block size is clamped: a version outside the known range is reported
  // unchanged, while its counts are read with the layout of the nearest known one.
  int32_t version = std::clamp(summary.version, kOldestVersion, kWrittenVersion);
  std::string_view block = data.substr(kHeaderSize, SettingsBlockSize(version));
  for (size_t i = 0; i < summary.counts.size(); ++i) {
    size_t offset = kCountColumnTypes + 4 * i;
    // The counts lie four bytes apart; -1 marks one the block is too short to hold, as against a
    // true count of 0.
    summary.counts[i] = offset + 4 <= block.size() ? IntAt(block, offset) : -1;
  }
  return summary;
}
