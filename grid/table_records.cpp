/*
 * Builds the bytes of a version-6 table file row by row and keeps them between calls. Encode
 * compares the grid-wide values with those it last used, drops removed rows, runs EncodeRow on
 * changed and new ones, and returns an Image that shares the blocks. EncodeRow sizes a row's
 * records, writes them and passes them to StoreRow, which keeps the running counts and byte total
 * that the head and the image's size are made from. Changes to a block go through MutableBlock,
 * which copies one that an image still holds.
 */
#include "grid/table_records.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <map>

#include "grid/byte_io.h"
#include "grid/table_format.h"

using namespace table_format;

// One row's records, section after section; section s is bytes[start[s], start[s + 1]).
struct TableRecords::Row {
  std::string bytes;
  // One entry more than there are sections, so that the last section has an end too; a section
  // without records has two equal neighbouring offsets and gives an empty view.
  std::array<uint32_t, kSectionCount + 1> start{};
  std::array<int32_t, kSectionCount> count{};
  std::string_view Section(int s) const { return std::string_view(bytes).substr(start[s], start[s + 1] - start[s]); }
};

// Copying a block copies the pointers to its rows, not their bytes; the rows are const, so the old
// and the new block can share them.
struct TableRecords::Image::Block {
  std::vector<std::shared_ptr<const Row>> rows;
  std::string heights;  // the rows' heights as the file holds them
};

namespace {

// Little-endian writes into memory sized beforehand.
class SizedWriter {
 public:
  // Nothing here checks bounds: the memory must hold exactly what the caller counted beforehand,
  // as EncodeRow does.
  explicit SizedWriter(char* at) : at_(at) {}
  void Int(int32_t v) {
    // Shifting the unsigned value gives the same bytes for negative numbers on every platform: -2
    // is written as FE FF FF FF.
    const auto u = static_cast<uint32_t>(v);
    at_[0] = static_cast<char>(u);
    at_[1] = static_cast<char>(u >> 8);
    at_[2] = static_cast<char>(u >> 16);
    at_[3] = static_cast<char>(u >> 24);
    at_ += 4;
  }
  void UInt(uint32_t v) { Int(static_cast<int32_t>(v)); }
  void Raw(std::string_view bytes) {
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!bytes.empty()) std::memcpy(at_, bytes.data(), bytes.size());
    at_ += bytes.size();
  }
  void Byte(char b) { *at_++ = b; }

 private:
  char* at_;
};

// With the row and column that EncodeRow writes first, the five integers and eight flags take 36
// of the kFontRecordSize (68) bytes, so face_name must be 32 bytes long.
void WriteFont(SizedWriter& w, const LogFont& f) {
  w.Int(f.height);
  w.Int(f.width);
  w.Int(f.escapement);
  w.Int(f.orientation);
  w.Int(f.weight);
  for (uint8_t flag : {f.italic, f.underline, f.strike_out, f.char_set, f.out_precision, f.clip_precision, f.quality,
                       f.pitch_and_family}) {
    w.Byte(static_cast<char>(flag));
  }
  w.Raw(std::string_view(f.face_name, sizeof f.face_name));
}

// Compares raw bytes, those after the end of the face name included. Fonts that differ only there
// count as different, which costs an encoding of every row but cannot leave a stale record.
bool SameFont(const LogFont& a, const LogFont& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The header and the settings block, with the record counts of sections 7 to 15 given.
std::string EncodeHead(const Table& t, const std::array<int64_t, TableRecords::kSectionCount>& counts) {
  const GridSettings& s = t.settings;
  const PrintSettings& p = t.print;
  ByteWriter w;
  w.Reserve(kHeaderSize + SettingsBlockSize(kWrittenVersion));
  w.Raw(std::string_view(kMagic, 4));
  w.Int(kWrittenVersion);
  w.Short(0);
  w.Short(0);
  // The order is the file's layout: each value stands at four times its index, so the column-type
  // count, at index 21, lands at offset 84 (kCountColumnTypes).
  const int32_t block[] = {t.RowCount(),
                           t.ColumnCount(),
                           t.fixed_rows,
                           t.fixed_columns,
                           s.default_row_height,
                           s.default_column_width,
                           static_cast<int32_t>(s.grid_line_colour),
                           static_cast<int32_t>(s.cell_background),
                           static_cast<int32_t>(s.cell_text_colour),
                           static_cast<int32_t>(s.focus_frame_colour),
                           s.grid_lines,
                           s.row_resizing,
                           s.column_resizing,
                           s.editable,
                           s.print_dialog,
                           s.selection,
                           s.print_option2,
                           s.banding,
                           s.banding_by_rows,
                           static_cast<int32_t>(s.banding_odd),
                           static_cast<int32_t>(s.banding_even),
                           static_cast<int32_t>(t.column_types.size()),
                           static_cast<int32_t>(t.merged_ranges.size())};
  // 23 values of 4 bytes make 92, where the count of content records must start; a value added or
  // dropped above stops the build here.
  static_assert(sizeof block == kCountContents);
  for (int32_t v : block) w.Int(v);
  // The record counts of sections 7 to 15 (TableRecords::Section order), then of the rules.
  for (int64_t count : counts) w.Int(static_cast<int32_t>(count));
  w.Int(static_cast<int32_t>(t.row_formulas.size()));
  w.Int(static_cast<int32_t>(t.column_totals.size()));
  // The title starts at offset 136, after nine section counts and two rule counts. Title, face
  // name, three integers and seven layout values (256 + 32 + 12 + 28) fill the block up to its 464
  // bytes.
  w.Field(p.title, kPrintTitleSize, kPrintTitleSize - 1);
  w.Field(p.face_name, kPrintFaceNameSize, kPrintFaceNameSize - 1);
  w.Int(p.title_height);
  w.Int(p.title_bold);
  w.Int(p.title_alignment);
  for (int32_t v : p.page_layout) w.Int(v);
  return std::move(w.bytes());
}

// Column widths, column-type records and merged-range records.
std::string EncodeMiddle(const Table& t) {
  // Each column type is a record of 40 bytes followed at once by its items of 100 bytes, so one
  // with 3 items takes 340; a reader needs the item count to find the next record.
  ByteWriter w;
  for (int32_t width : t.column_widths) w.Int(width);
  for (const ColumnType& type : t.column_types) {
    w.Int(type.column);
    w.Int(type.type);
    w.Field(type.text_a, kColumnTypeTextASize, kColumnTypeTextASize);
    w.Field(type.text_b, kColumnTypeTextBSize, kColumnTypeTextBSize);
    w.Int(type.value_a);
    w.Int(type.value_b);
    w.Int(static_cast<int32_t>(type.items.size()));
    for (const Text& item : type.items) w.Field(item, kColumnTypeItemSize, kColumnTypeItemSize);
  }
  for (const MergedRange& m : t.merged_ranges) {
    for (int32_t v : {m.master_row, m.master_column, m.top, m.left, m.bottom, m.right}) w.Int(v);
  }
  return std::move(w.bytes());
}

std::string EncodeRules(const Table& t) {
  ByteWriter w;
  // Row formulas come before column totals, in the order in which EncodeHead writes their counts;
  // nothing in the bytes marks where one list ends.
  for (const auto* rules : {&t.row_formulas, &t.column_totals}) {
    for (const GridRule& rule : *rules) {
      for (int32_t v : {rule.a, rule.b, rule.c, rule.d}) w.Int(v);
    }
  }
  return std::move(w.bytes());
}

}  // namespace

// Turns the row-by-row storage into the file's order, in which a section holds the records of all
// rows before the next section begins. The views are appended to `out` and point into this image,
// its blocks and rows, so they are valid only while the image lives.
void TableRecords::Image::Pieces(std::vector<std::string_view>& out) const {
  out.push_back(head_);
  for (const auto& block : blocks_) out.push_back(block->heights);
  out.push_back(middle_);
  for (int s = 0; s < kSectionCount; ++s) {
    for (const auto& block : blocks_) {
      for (const auto& row : block->rows) {
        if (std::string_view piece = row->Section(s); !piece.empty()) out.push_back(piece);
      }
    }
  }
  out.push_back(tail_);
}

std::string TableRecords::Image::Bytes() const {
  std::vector<std::string_view> pieces;
  Pieces(pieces);
  size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  std::string bytes;
  bytes.reserve(size);
  for (std::string_view piece : pieces) bytes.append(piece);
  return bytes;
}

// Gives a block that may be written to. `index` may be at most one past the last block, which
// appends an empty one. A reference or image taken earlier keeps the old block when this one is
// copied.
TableRecords::Block& TableRecords::MutableBlock(size_t index) {
  if (index == blocks_.size()) {
    blocks_.push_back(std::make_shared<Block>());
  } else if (blocks_[index].use_count() > 1) {
    blocks_[index] = std::make_shared<Block>(*blocks_[index]);  // a saved image still reads it
  } else {
    // The last image that read this block let go of it on another thread;
    // its reads happen before the writes that follow.
    std::atomic_thread_fence(std::memory_order_acquire);
  }
  return *blocks_[index];
}

// The cells of a row that may have records, with their columns: its stored
// cells, its marked and banded blank cells, and its fixed ones. Every other
// cell of the row is a blank cell with none. Stored cells are taken as the
// row's walk gives them, not looked up again.
void TableRecords::CollectCellsWithRecords(const Table& table, int32_t row) {
  const int32_t columns = table.ColumnCount();
  row_cells_.clear();
  // In such a row even a cell that is not stored can have a record, so every column is taken.
  if (row < table.fixed_rows || table.HasMarkedBlanks(row) || table.BandingColours(row)) {
    for (int32_t c = 0; c < columns; ++c) row_cells_.push_back({c, &table.CellAt(row, c)});
    return;
  }
  // The count of fixed columns may exceed the columns there are.
  const int32_t fixed = std::min(table.fixed_columns, columns);
  for (int32_t c = 0; c < fixed; ++c) row_cells_.push_back({c, &table.CellAt(row, c)});
  if (const CellMap* stored = table.StoredCells(row)) {
    // Starting at the first column that is not fixed keeps a stored fixed cell from being listed
    // twice, and keeps the list in column order, which the records follow.
    for (auto it = stored->lower_bound(fixed); it != stored->end(); ++it) {
      row_cells_.push_back({it->first, &it->second});
    }
  }
}

namespace {

// The value a cell's record of a value section holds.
uint32_t RecordValue(TableRecords::Section section, const Cell& cell) {
  switch (section) {
    case TableRecords::kBackgrounds:
      return cell.background;
    case TableRecords::kTextColours:
      return cell.text_colour;
    case TableRecords::kFormats:
      return cell.format;
    case TableRecords::kDiagonals:
      return static_cast<uint32_t>(cell.diagonal);
    case TableRecords::kInsets:
      return static_cast<uint32_t>(cell.picture_inset);
    // The record says only that the cell is masked; any non-zero flag is written as 1.
    case TableRecords::kMasked:
      return 1;
    // Only kStates is meant to arrive here: EncodeRow writes contents and fonts itself.
    default:
      return cell.state;
  }
}

}  // namespace

// Works in two passes over the collected cells, whose sizes and bytes must agree: a change to what
// a record holds has to be made both in the has() calls and in the writing loop.
void TableRecords::EncodeRow(const Table& table, int32_t row) {
  CollectCellsWithRecords(table, row);
  if (row_cells_.empty()) {
    StoreRow(row, EmptyRow());
    return;
  }
  auto encoded = std::make_shared<Row>();
  // First which records each cell has and their sizes, then the records
  // written straight into the row's bytes, sized once.
  cell_sections_.resize(row_cells_.size());
  std::array<size_t, kSectionCount> section_bytes{};
  for (size_t i = 0; i < row_cells_.size(); ++i) {
    const Cell& cell = *row_cells_[i].second;
    uint32_t sections = 0;
    auto has = [&](Section section, bool record, size_t bytes) {
      if (!record) return;
      sections |= 1u << section;
      section_bytes[section] += bytes;
      ++encoded->count[section];
    };
    // The 20 bytes are row, column, text length, check and picture length; the 1 is the text's
    // terminating zero. The text "AB" without a picture takes 23 bytes.
    has(kContents, !cell.text.empty() || cell.check != 0 || !cell.picture.empty(),
        20 + cell.text.size() + 1 + cell.picture.size());
    has(kFonts, FontsDiffer(cell.font, default_font_), kFontRecordSize);
    // A colour equal to the grid's own gets no record, nor does a value above 0xFFFFFF. Since the
    // result depends on the grid's colour, Encode redoes every row when that changes.
    has(kBackgrounds, cell.background <= 0xFFFFFF && cell.background != cell_background_, kValueRecordSize);
    has(kTextColours, cell.text_colour <= 0xFFFFFF && cell.text_colour != cell_text_colour_, kValueRecordSize);
    has(kFormats, cell.format != kDefaultCellFormat, kValueRecordSize);
    has(kDiagonals, cell.diagonal != 0, kValueRecordSize);
    has(kInsets, cell.picture_inset != kDefaultPictureInset, kValueRecordSize);
    has(kMasked, cell.masked != 0, kValueRecordSize);
    has(kStates, cell.state != 0, kValueRecordSize);
    cell_sections_[i] = sections;
  }
  size_t total = 0;
  for (int s = 0; s < kSectionCount; ++s) {
    // A row with one content record of 23 bytes and one font record gets the starts 0, 23, and
    // then 91 for all the rest.
    encoded->start[s] = static_cast<uint32_t>(total);
    total += section_bytes[s];
  }
  encoded->start[kSectionCount] = static_cast<uint32_t>(total);
  encoded->bytes.resize(total);
  SizedWriter w(encoded->bytes.data());
  for (int s = 0; s < kSectionCount; ++s) {
    if (section_bytes[s] == 0) continue;
    const auto section = static_cast<Section>(s);
    for (size_t i = 0; i < row_cells_.size(); ++i) {
      if (!(cell_sections_[i] & (1u << s))) continue;
      const auto& [c, held] = row_cells_[i];
      const Cell& cell = *held;
      // The row number is part of the kept bytes, so rows that move after an insertion or removal
      // must be marked with RowsChangedFrom even if their cells did not change.
      w.Int(row);
      w.Int(c);
      if (section == kContents) {
        // The text length counts the terminating zero, while the picture length below does not, as
        // no zero follows it.
        w.Int(static_cast<int32_t>(cell.text.size() + 1));
        w.Raw(cell.text);
        w.Byte('\0');
        w.Int(cell.check);
        w.Int(static_cast<int32_t>(cell.picture.size()));
        w.Raw(cell.picture);
      } else if (section == kFonts) {
        WriteFont(w, cell.font);
      } else {
        w.UInt(RecordValue(section, cell));
      }
    }
  }
  StoreRow(row, std::move(encoded));
}

// One shared row without records stands for every row that has none, so that
// a table of many blank rows costs a pointer a row.
std::shared_ptr<const TableRecords::Row> TableRecords::EmptyRow() {
  static const std::shared_ptr<const Row> empty = std::make_shared<Row>();
  return empty;
}

// The old row's counts and bytes are taken off before the new ones are added, so the totals stay
// exact without a walk over all rows. A new row is appended to its block, so new rows must arrive
// in ascending order without gaps.
void TableRecords::StoreRow(int32_t row, std::shared_ptr<const Row> encoded) {
  Block& block = MutableBlock(static_cast<size_t>(row / kBlockRows));
  const size_t at = static_cast<size_t>(row % kBlockRows);
  if (at < block.rows.size()) {
    for (int s = 0; s < kSectionCount; ++s) counts_[s] -= block.rows[at]->count[s];
    record_bytes_ -= block.rows[at]->bytes.size();
    block.rows[at] = std::move(encoded);
  } else {
    block.rows.push_back(std::move(encoded));
  }
  for (int s = 0; s < kSectionCount; ++s) counts_[s] += block.rows[at]->count[s];
  record_bytes_ += block.rows[at]->bytes.size();
}

std::shared_ptr<const TableRecords::Image> TableRecords::Encode(const Table& table) {
  const GridSettings& settings = table.settings;
  // These values decide which cells have records in any row. On the first call columns_ is -1,
  // which no table's column count equals.
  if (table.ColumnCount() != columns_ || settings.cell_background != cell_background_ ||
      settings.cell_text_colour != cell_text_colour_ || !SameFont(table.default_font, default_font_)) {
    changed_from_ = 0;
    columns_ = table.ColumnCount();
    cell_background_ = settings.cell_background;
    cell_text_colour_ = settings.cell_text_colour;
    default_font_ = table.default_font;
  }
  const int32_t rows = table.RowCount();
  std::vector<size_t> touched;  // blocks whose heights are to be encoded again
  auto touch = [&](int32_t row) {
    const size_t b = static_cast<size_t>(row / kBlockRows);
    if (touched.empty() || touched.back() != b) touched.push_back(b);
  };
  // Removed rows must leave the totals before their blocks go. From 700 rows to 600, three blocks
  // remain and the last keeps 600 % 256 = 88 rows; with a multiple of 256 the last block is full
  // and needs no trimming.
  if (rows < rows_) {
    for (int32_t r = rows; r < rows_; ++r) {
      const Row& gone = *blocks_[r / kBlockRows]->rows[r % kBlockRows];
      for (int s = 0; s < kSectionCount; ++s) counts_[s] -= gone.count[s];
      record_bytes_ -= gone.bytes.size();
    }
    blocks_.resize(static_cast<size_t>((rows + kBlockRows - 1) / kBlockRows));
    if (rows % kBlockRows != 0) {
      MutableBlock(blocks_.size() - 1).rows.resize(rows % kBlockRows);
      touch(rows - 1);
    }
  }
  // Rows past the old end have no records yet, so encoding starts there at the latest, even if
  // nobody marked them.
  const int32_t from = std::min(changed_from_, rows_);
  // RowChanged drops only repeats that follow each other, so the same row may still be listed
  // several times.
  std::sort(changed_.begin(), changed_.end());
  changed_.erase(std::unique(changed_.begin(), changed_.end()), changed_.end());
  for (int32_t r : changed_) {
    // Rows from `from` on are left to the next loop, which would encode them a second time and
    // appends new ones in order; the others no longer exist.
    if (r < 0 || r >= from || r >= rows) continue;
    EncodeRow(table, r);
    touch(r);
  }
  for (int32_t r = from; r < rows; ++r) {
    EncodeRow(table, r);
    touch(r);
  }
  // The trimmed last block was noted first, and touch() compares only with the latest entry, so
  // the list may be unsorted and hold repeats.
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  for (size_t b : touched) {
    ByteWriter heights;
    // Heights are rewritten for a whole block: a change in row 300 redoes rows 256 to 511, or up
    // to the table's last row.
    const int32_t first = static_cast<int32_t>(b) * kBlockRows, end = std::min(rows, first + kBlockRows);
    for (int32_t r = first; r < end; ++r) heights.Int(table.row_heights[r]);
    MutableBlock(b).heights = std::move(heights.bytes());
  }
  changed_.clear();
  // The largest value means that no range is marked; with 0 left here, RowChanged would ignore
  // every row and the next call would encode them all.
  changed_from_ = std::numeric_limits<int32_t>::max();
  rows_ = rows;

  auto image = std::make_shared<Image>();
  // Must come after the rows are stored, as it writes the counts they add up to.
  image->head_ = EncodeHead(table, counts_);
  image->middle_ = EncodeMiddle(table);
  image->tail_ = EncodeRules(table);
  // From here on the image shares the blocks, so the next change to one of them copies it first.
  image->blocks_.assign(blocks_.begin(), blocks_.end());
  // Each row adds one height of 4 bytes; the sum must equal the length of all Pieces() together.
  image->size_ = image->head_.size() + 4 * static_cast<uint64_t>(rows) + image->middle_.size() + record_bytes_ +
                 image->tail_.size();
  return image;
}
