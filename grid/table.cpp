/*
 * Keeps a sparse grid and answers for the cells it does not hold from a few shared blank ones.
 * Reads go through CellAt, which falls back on BlankCell; writes go through MutableCellAt, which
 * first turns a blank into a stored copy. A blank's look is worked out at each read from the fixed
 * counts, the default font, the merged marks and one banded rectangle. A change of shape must
 * therefore keep rows_, the size vectors, the marks and that rectangle in step. The cell accessors
 * do not check their indices.
 */
#include "grid/table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "grid/table_format.h"

// The whole text must be one finite number: strtod has to consume something and stop at the
// terminator, so "12abc" and "inf" give nullopt. With 2 decimals "3.14159" becomes "3.14" and "7"
// becomes "7.00". An empty text passes through, so an empty cell does not turn into a zero.
std::optional<Text> NumberColumnText(const Text& text, int32_t decimals) {
  if (text.empty()) return text;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(value)) return std::nullopt;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals < 0 ? 0 : decimals > 15 ? 15 : decimals, value);
  return Text(buf);
}

namespace {

// Columns up to which a row's cells are expected to be stored all at once.
constexpr size_t kNarrowTableColumns = 16;

}  // namespace

bool TableFitsFile(int64_t rows, int64_t columns) {
  // The arithmetic below relies on these limits: with both counts in 0 to 2147483647 the product
  // stays below 2^62, and four times the sum fits 64 bits too.
  if (rows < 0 || columns < 0 || rows > std::numeric_limits<int32_t>::max() ||
      columns > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  // Its smallest file, header, settings and sizes alone, is one the reader takes.
  const uint64_t smallest = table_format::kHeaderSize + table_format::SettingsBlockSize(table_format::kWrittenVersion) +
                            4 * static_cast<uint64_t>(rows + columns);
  return static_cast<uint64_t>(rows) * static_cast<uint64_t>(columns) <= table_format::kMaxCells &&
         smallest <= table_format::kMaxFileBytes;
}

// The reference is to a shared cache entry that a later call may recolour or rebuild, so a caller
// that keeps the value copies it, as MutableCellAt does.
const Cell& Table::Blank(bool fixed, bool merged, int band) const {
  if (!blanks_font_ || std::memcmp(&*blanks_font_, &default_font, sizeof default_font) != 0) {
    for (size_t i = 0; i < blanks_.size(); ++i) {
      Cell& blank = blanks_[i];
      blank = Cell();
      blank.font = default_font;
      blank.state = (i & 1 ? kStateFixed : 0) | (i & 2 ? kStateMerged : 0);
    }
    blanks_font_ = default_font;
  }
  // Bit 0 is fixed, bit 1 merged, and the band (0 none, 1 odd, 2 even) sits above them: a fixed,
  // unmerged cell in an even band has index 1 | 0 | 8 = 9. The largest index is 3 | 8 = 11.
  Cell& blank = blanks_[(fixed ? 1 : 0) | (merged ? 2 : 0) | band << 2];
  // The banding's colours are those of the last banding, which may have changed since.
  if (band != 0) blank.background = band == 1 ? banded_->odd : banded_->even;
  return blank;
}

const Cell& Table::BlankCell(int32_t row, int32_t column) const {
  int band = 0;
  if (banded_ && row >= banded_->top && row < banded_->bottom && column >= banded_->left && column < banded_->right) {
    // Parity counts from the grid's row or column 0, not from the edge of the banded area, and
    // must agree with ApplyBanding, or stored and blank cells of one stripe would differ in
    // colour.
    band = ((banded_->by_rows ? row : column) % 2) != 0 ? 1 : 2;
  }
  return Blank(IsFixed(row, column), Marked(row, column), band);
}

bool Table::Marked(int32_t row, int32_t column) const {
  if (merged_marks_.empty()) return false;
  // With 100 columns a row takes two words, so row 3, column 70 is bit 6 of word 3 * 2 + 1 = 7.
  const uint64_t word = merged_marks_[static_cast<size_t>(row) * MarkWords() + static_cast<size_t>(column) / 64];
  return (word >> (column % 64)) & 1;
}

const Cell& Table::CellAt(int32_t row, int32_t column) const {
  if (const TableRow* stored = rows_[row].get()) {
    if (auto found = stored->cells.find(column); found != stored->cells.end()) return found->second;
  }
  return BlankCell(row, column);
}

Cell& Table::MutableCellAt(int32_t row, int32_t column) {
  CellMap& cells = rows_[row].Make().cells;
  // One walk finds the cell or where it goes.
  auto place = cells.lower_bound(column);
  if (place != cells.end() && place->first == column) return place->second;
  // The blank is copied while its mark is still set, so the merged bit passes into the new cell's
  // state; clearing the mark first would lose it.
  Cell& cell = cells.emplace_hint(place, column, BlankCell(row, column))->second;
  if (!merged_marks_.empty()) {  // the cell's own state holds the mark now
    merged_marks_[static_cast<size_t>(row) * MarkWords() + static_cast<size_t>(column) / 64] &=
        ~(uint64_t{1} << (column % 64));
  }
  return cell;
}

const CellMap* Table::StoredCells(int32_t row) const {
  const TableRow* stored = rows_[row].get();
  return stored && !stored->cells.empty() ? &stored->cells : nullptr;
}

CellMap* Table::MutableStoredCells(int32_t row) {
  TableRow* stored = rows_[row].get();
  return stored && !stored->cells.empty() ? &stored->cells : nullptr;
}

bool Table::HasMarkedBlanks(int32_t row) const {
  if (merged_marks_.empty()) return false;
  const size_t words = MarkWords(), first = static_cast<size_t>(row) * words;
  for (size_t w = first; w < first + words; ++w) {
    if (merged_marks_[w] != 0) return true;
  }
  return false;
}

bool Table::BandingColours(int32_t row) const {
  return banded_ && row >= banded_->top && row < banded_->bottom && banded_->left < banded_->right;
}

void Table::MarkMerged(int32_t row, int32_t column) {
  if (TableRow* stored = rows_[row].get()) {
    if (auto found = stored->cells.find(column); found != stored->cells.end()) {
      found->second.state |= kStateMerged;
      return;
    }
  }
  if (merged_marks_.empty()) merged_marks_.assign(rows_.size() * MarkWords(), 0);
  merged_marks_[static_cast<size_t>(row) * MarkWords() + static_cast<size_t>(column) / 64] |= uint64_t{1}
                                                                                              << (column % 64);
}

Cell Table::NewCell(int32_t row, int32_t column, uint32_t format_above) const {
  Cell cell;
  cell.font = default_font;
  cell.format = format_above;
  if (IsFixed(row, column)) cell.state = kStateFixed;
  return cell;
}

void Table::RefreshFixedBits() {
  for (int32_t r = 0; r < RowCount(); ++r) {
    TableRow* stored = rows_[r].get();
    if (!stored) continue;
    // Only stored cells need this: a blank one gets its fixed bit from IsFixed each time it is
    // read.
    for (auto& [c, cell] : stored->cells) {
      uint32_t& state = cell.state;
      state = IsFixed(r, c) ? (state | kStateFixed) & ~kStateFocus : state & ~kStateFixed;
    }
  }
}

void Table::SetRowCount(int32_t count) {
  if (count < 0) return;
  if (count < fixed_rows) fixed_rows = count;
  if (!merged_marks_.empty()) merged_marks_.resize(static_cast<size_t>(count) * MarkWords(), 0);
  if (count < RowCount()) {
    rows_.resize(static_cast<size_t>(count));
    row_heights.resize(static_cast<size_t>(count));
    // Left at its old bottom, the area would colour blank rows added later.
    if (banded_) banded_->bottom = std::min(banded_->bottom, count);
    return;
  }
  const int32_t old = RowCount();
  rows_.resize(static_cast<size_t>(count));
  row_heights.resize(static_cast<size_t>(count), settings.default_row_height);
  // A new cell takes the format of the cell above: only where that is not the
  // default one does a new row store cells.
  for (int32_t r = std::max(old, 1); r < count; ++r) {
    const CellMap* above = StoredCells(r - 1);
    if (!above) break;  // every row below is blank too
    for (const auto& [c, cell] : *above) {
      if (cell.format != kDefaultCellFormat) MutableCellAt(r, c).format = cell.format;
    }
  }
}

void Table::SetColumnCount(int32_t count) {
  if (count < 0) return;
  if (count < fixed_columns) fixed_columns = count;
  // New columns hold blank cells: the cell above each is new too.
  if (count < ColumnCount()) {
    for (RowSlot& slot : rows_) {
      TableRow* stored = slot.get();
      if (!stored) continue;
      stored->cells.erase(stored->cells.lower_bound(count), stored->cells.end());
    }
    if (banded_) banded_->right = std::min(banded_->right, count);
  }
  if (!merged_marks_.empty()) {
    // Each row's marks, cut or widened to the new width.
    const size_t old_words = MarkWords(), words = (static_cast<size_t>(count) + 63) / 64;
    std::vector<uint64_t> marks(rows_.size() * words, 0);
    for (size_t r = 0; r < rows_.size(); ++r) {
      for (size_t w = 0; w < std::min(old_words, words); ++w) marks[r * words + w] = merged_marks_[r * old_words + w];
      // Clears the bits past the new last column, which would otherwise mark columns added later.
      // For 70 columns the second word keeps its low 6 bits; a multiple of 64 fills its last word
      // and needs no mask.
      if (count % 64 != 0 && words <= old_words) marks[r * words + words - 1] &= (uint64_t{1} << (count % 64)) - 1;
    }
    merged_marks_ = std::move(marks);
  }
  // Comes last, because MarkWords() is worked out from the length of column_widths and the marks
  // above still have to be read by the old width.
  column_widths.resize(static_cast<size_t>(count), settings.default_column_width);
}

void Table::SetFixedRowCount(int32_t count) {
  if (count < 0) return;
  if (count > RowCount()) SetRowCount(count);
  fixed_rows = std::min(count, RowCount());
  RefreshFixedBits();
}

void Table::SetFixedColumnCount(int32_t count) {
  if (count < 0) return;
  if (count > ColumnCount()) SetColumnCount(count);
  fixed_columns = std::min(count, ColumnCount());
  RefreshFixedBits();
}

void Table::InsertRow(int32_t at, int32_t height, const Text& heading) {
  // The blank cells the last banding coloured keep their colours as their
  // rows move, unless the banding below colours them all again.
  if (banded_ && !(settings.banding && banded_->top >= fixed_rows && banded_->left >= fixed_columns)) {
    StoreBandedBlanks();
  }
  RowSlot row;
  if (at > 0) {
    if (const CellMap* above = StoredCells(at - 1)) {
      // A row the grid inserts is one a person or a download fills: in a
      // narrow table its memory is made for every column at once.
      const size_t expected = std::max(above->size(), std::min<size_t>(ColumnCount(), kNarrowTableColumns));
      // In the order of the columns, each with the format of the one above at hand.
      for (const auto& [c, cell] : *above) {
        if (cell.format == kDefaultCellFormat) continue;
        Cell made = NewCell(at, c, cell.format);
        made.state = c < fixed_columns ? kStateFixed : 0;
        CellMap& cells = row.Make(expected).cells;
        cells.emplace_hint(cells.end(), c, std::move(made));
      }
    }
  }
  rows_.insert(rows_.begin() + at, std::move(row));
  if (!merged_marks_.empty()) {
    merged_marks_.insert(merged_marks_.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(at) * MarkWords()),
                         MarkWords(), 0);
  }
  row_heights.insert(row_heights.begin() + at, height);
  if (!heading.empty() && ColumnCount() > 0) MutableCellAt(at, 0).text = heading;
  if (settings.banding) ApplyBanding();
}

void Table::StoreBandedBlanks() {
  const BandedArea area = *banded_;
  for (int32_t r = area.top; r < area.bottom; ++r) {
    for (int32_t c = area.left; c < area.right; ++c) MutableCellAt(r, c);
  }
  // Dropped only after the loop, as MutableCellAt finds the colours through banded_.
  banded_.reset();
}

void Table::ApplyBanding() {
  banded_ =
      BandedArea{fixed_rows,           fixed_columns,        RowCount(), ColumnCount(), settings.banding_by_rows != 0,
                 settings.banding_odd, settings.banding_even};
  for (int32_t r = fixed_rows; r < RowCount(); ++r) {
    CellMap* stored = MutableStoredCells(r);
    if (!stored) continue;
    for (auto& [c, cell] : *stored) {
      if (c < fixed_columns) continue;
      cell.background = ((banded_->by_rows ? r : c) % 2) != 0 ? banded_->odd : banded_->even;
    }
  }
}

void Table::Clear() {
  rows_.clear();
  merged_marks_.clear();
  row_heights.clear();
  column_widths.clear();
  fixed_rows = fixed_columns = 0;
  column_types.clear();
  merged_ranges.clear();
  row_formulas.clear();
  column_totals.clear();
  banded_.reset();
}

const ColumnType* Table::FindColumnType(int32_t column) const {
  for (const ColumnType& t : column_types) {
    if (t.column == column) return &t;
  }
  return nullptr;
}

int32_t Table::ColumnTypeOf(int32_t column) const {
  const ColumnType* t = FindColumnType(column);
  return t ? t->type : 0;
}

std::optional<int32_t> Table::NumberColumnDecimals(int32_t column) const {
  const ColumnType* t = FindColumnType(column);
  if (!t || t->type != kColumnNumber) return std::nullopt;
  return t->value_b;
}

void Table::SetCellTextAsEdited(int32_t row, int32_t column, const Text& text) {
  if (!CellExists(row, column)) return;
  Cell& cell = MutableCellAt(row, column);
  cell.text = text;
  std::optional<int32_t> decimals = IsFixed(row, column) ? std::nullopt : NumberColumnDecimals(column);
  // A text that is no number empties the cell rather than staying in it. Fixed cells are exempt,
  // so a heading over a number column keeps its words.
  if (decimals) cell.text = NumberColumnText(text, *decimals).value_or(Text());
  if (row != 0 && column != 0) cell.state |= kStateModified;
}
