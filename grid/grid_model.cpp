/*
 * Edits go to the Table, while the rows they touch are reported to records_, so that a later save
 * encodes only those again. Most changes then call NotifyChanged for the repaint; SetFocusCell and
 * ClearSelection leave that to their callers. The focus is held both as coordinates and as a state
 * bit in its cell, and SetFocusCell keeps the two in step. A save drops selection and focus,
 * encodes, and hands the resulting image to a direct write or to the queue. A load fills a
 * separate Table, which replaces the grid's own only when the reader reports a change.
 */
#include "grid/grid_model.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "grid/merged_ranges.h"
#include "platform/atomic_file.h"
#include "platform/encoding.h"
#include "platform/read_file.h"

bool FontsDiffer(const LogFont& a, const LogFont& b) {
  // Most cells hold a copy of the default font: the same bytes differ in nothing.
  if (std::memcmp(&a, &b, sizeof a) == 0) return false;
  // The numbers first: they are cheaper to compare than the face names.
  return a.height != b.height || a.weight != b.weight || a.italic != b.italic || a.underline != b.underline ||
         a.strike_out != b.strike_out || std::strncmp(a.face_name, b.face_name, sizeof a.face_name) != 0;
}

namespace {

// Only the leading signature is checked, not whether the image can be decoded. Data of 8 bytes or
// fewer is refused, so a bare PNG signature does not pass.
bool LooksLikeImage(const Bytes& data) {
  auto starts = [&](std::string_view magic) { return data.compare(0, magic.size(), magic) == 0; };
  return data.size() > 8 && (starts("BM") || starts("\x89PNG\r\n\x1a\n") || starts("\xFF\xD8\xFF") ||
                             starts("GIF87a") || starts("GIF89a"));
}

std::optional<Bytes> ReadImageFile(const Text& path) {
  Bytes data;
  if (!ReadWholeFile(GbkToUtf8(path), &data)) return std::nullopt;
  return data;
}

}  // namespace

GridModel::GridModel() = default;

void GridModel::AdoptTable(Table table) {
  table_ = std::move(table);
  // Reset directly, since RemoveFocus would apply the old table's coordinates to the new table and
  // clear a bit there.
  focus_row_ = focus_column_ = -1;
  may_have_selection_ = true;  // a file's state words may carry the selected bit
  RowsChangedFrom(0);
  NotifyChanged();
}

void GridModel::SetRowCount(int32_t count) {
  if (count < 0 || (count > RowCount() && !TableFitsFile(count, ColumnCount()))) return;
  // Must come before the resize, while RowCount still gives the old count. Going from 10 to 12
  // rows marks from 10, going from 10 to 7 marks from 7.
  RowsChangedFrom(std::min(RowCount(), count));
  table_.SetRowCount(count);
  if (focus_row_ >= count) RemoveFocus();
  NotifyChanged();
}

void GridModel::SetColumnCount(int32_t count) {
  if (count < 0 || (count > ColumnCount() && !TableFitsFile(RowCount(), count))) return;
  // A new column count changes the cells of each row, so the whole table is marked.
  RowsChangedFrom(0);
  table_.SetColumnCount(count);
  if (focus_column_ >= count) RemoveFocus();
  NotifyChanged();
}

void GridModel::SetFixedRowCount(int32_t count) {
  if (count < 0) return;
  // Growth can be refused without a sign, which is why the count is limited to RowCount again
  // below.
  if (count > RowCount()) SetRowCount(count);
  RowsChangedFrom(0);
  table_.SetFixedRowCount(std::min(count, RowCount()));  // no more rows than the file holds
  // Setting the same focus again moves it out of the enlarged fixed area: with the focus in row 1
  // and 3 fixed rows it goes to row 3. Without a focus, -1 stays -1.
  SetFocusCell(focus_row_, focus_column_);
  NotifyChanged();
}

void GridModel::SetFixedColumnCount(int32_t count) {
  if (count < 0) return;
  if (count > ColumnCount()) SetColumnCount(count);
  RowsChangedFrom(0);
  table_.SetFixedColumnCount(std::min(count, ColumnCount()));
  SetFocusCell(focus_row_, focus_column_);
  NotifyChanged();
}

void GridModel::SetRowHeight(int32_t row, int32_t height) {
  if (row < 0 || row >= RowCount() || height < 0) return;
  RowChanged(row);
  table_.row_heights[row] = height;
  NotifyChanged();
}

void GridModel::Clear() {
  RowsChangedFrom(0);
  table_.Clear();
  focus_row_ = focus_column_ = -1;
  NotifyChanged();
}

// The old cell loses its bit before the coordinates change, as afterwards nothing would tell where
// it was. Both rows are marked, because the bit is part of the cells' state words. Coordinates
// without a cell are stored but mark nothing, which is how RemoveFocus works.
void GridModel::SetFocusCell(int32_t row, int32_t column) {
  if (CellExists(focus_row_, focus_column_)) {
    RowChanged(focus_row_);
    table_.MutableCellAt(focus_row_, focus_column_).state &= ~kStateFocus;
  }
  if (row >= 0 && row < FixedRowCount()) row = FixedRowCount();
  if (column >= 0 && column < FixedColumnCount()) column = FixedColumnCount();
  focus_row_ = row;
  focus_column_ = column;
  if (CellExists(row, column)) {
    RowChanged(row);
    table_.MutableCellAt(row, column).state |= kStateFocus;
  }
}

void GridModel::ClearSelection() {
  if (!may_have_selection_) return;  // saves a scan of every cell on every row appended and saved
  // Lowered before the scan, which clears each selected bit it finds; AdoptTable and SetCellState
  // raise it again.
  may_have_selection_ = false;
  for (int32_t r = 0; r < RowCount(); ++r) {
    CellMap* stored = table_.MutableStoredCells(r);
    if (!stored) continue;  // a blank cell is never selected
    for (auto& [c, cell] : *stored) {
      if (!(cell.state & kStateSelected)) continue;
      cell.state &= ~kStateSelected;
      // Marked only where a bit was cleared, so the other rows keep their encoded form.
      RowChanged(r);
    }
  }
}

void GridModel::AddMergedRange(const MergedRange& range) {
  table_.merged_ranges.push_back(range);
  // The master row may lie above the range's top: top 5 with master row 3 marks from 3. A negative
  // row counts as 0.
  RowsChangedFrom(std::max(0, std::min(range.top, range.master_row)));
  MarkMergedRanges(table_);
  NotifyChanged();
}

bool GridModel::IsUserEditable(int32_t row, int32_t column) const {
  return settings().editable && CellExists(row, column) && !IsFixed(row, column) &&
         !(CellAt(row, column).state & kStateReadOnly);
}

void GridModel::SetCellTextAsEdited(int32_t row, int32_t column, const Text& text) {
  if (!CellExists(row, column)) return;
  RowChanged(row);
  table_.SetCellTextAsEdited(row, column, text);
  NotifyChanged();
  // Told last, after the repaint observer. SetCellData does not call it, so values set by the
  // program do not count as the user's edits.
  if (edit_observer_) edit_observer_();
}

// The kind must suit the column's type and the value's type; otherwise the result is false and the
// cell keeps its content. Text kind takes texts and numbers, check kind only a bool, picture kind
// bytes or a file path.
bool GridModel::SetCellData(int32_t row, int32_t column, int32_t kind, CellValue value) {
  if (!CellExists(row, column)) return false;
  RowChanged(row);
  bool fixed = IsFixed(row, column);
  int32_t type = ColumnTypeOf(column);
  if (kind == kDataText) {
    if (std::holds_alternative<bool>(value) || std::holds_alternative<ByteValue>(value)) return false;
    // Fixed cells are headings and take text even in a picture or check box column.
    if (!fixed && (type == kColumnPicture || type == kColumnCheckBox)) return false;
    Text text;
    char buf[64];
    if (auto* t = std::get_if<Text>(&value)) {
      text = std::move(*t);
    } else if (auto* i8 = std::get_if<int8_t>(&value)) {
      text = std::to_string(*i8);
    } else if (auto* i16 = std::get_if<int16_t>(&value)) {
      text = std::to_string(*i16);
    } else if (auto* i32 = std::get_if<int32_t>(&value)) {
      text = std::to_string(*i32);
    } else if (auto* i64 = std::get_if<int64_t>(&value)) {
      text = std::to_string(*i64);
    } else if (auto* f = std::get_if<float>(&value)) {
      // Six significant digits hide the noise of a float: 0.1f gives 0.1, not 0.100000001. Large
      // values turn to exponent form, so 1234567 gives 1.23457e+06.
      std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(*f));
      text = buf;
    } else if (auto* d = std::get_if<double>(&value)) {
      // Thirteen digits do the same for a double: 0.1 + 0.2 gives 0.3.
      std::snprintf(buf, sizeof buf, "%.13g", *d);
      text = buf;
    }
    // A data cell in a number column takes only what NumberColumnText can format with the column's
    // decimals. Headings skip this, or they could not hold words.
    if (std::optional<int32_t> decimals = fixed ? std::nullopt : table_.NumberColumnDecimals(column)) {
      auto number = NumberColumnText(text, *decimals);
      if (!number) return false;
      text = *number;
    }
    table_.MutableCellAt(row, column).text = std::move(text);
    NotifyChanged();
    return true;
  }
  if (kind == kDataCheck) {
    auto* flag = std::get_if<bool>(&value);
    if (!flag || type != kColumnCheckBox) return false;
    table_.MutableCellAt(row, column).check = *flag ? 1 : 0;
    NotifyChanged();
    return true;
  }
  if (kind == kDataPicture) {
    if (type != kColumnPicture) return false;
    std::optional<Bytes> image;
    if (auto* bytes = std::get_if<ByteValue>(&value)) image = std::move(bytes->data);
    // The path is read now and the cell keeps the bytes, so later changes to that file do not
    // reach the table. An unreadable file leaves the image empty and the call fails.
    if (auto* path = std::get_if<Text>(&value)) image = ReadImageFile(*path);
    if (!image || !LooksLikeImage(*image)) return false;
    table_.MutableCellAt(row, column).picture = std::move(*image);
    NotifyChanged();
    return true;
  }
  return false;
}

// The result's type follows the column. For a cell that does not exist it is empty bytes in a
// picture column and the bool false in the others, text columns included, so callers must check
// which alternative they hold.
CellValue GridModel::GetCellData(int32_t row, int32_t column) const {
  int32_t type = ColumnTypeOf(column);
  if (!CellExists(row, column)) {
    if (type == kColumnPicture) return ByteValue{};
    return false;
  }
  const Cell& cell = CellAt(row, column);
  // Comes before the type checks, so that the heading of a check box or picture column gives its
  // text.
  if (row < FixedRowCount()) return cell.text;
  if (type == kColumnCheckBox) return cell.check != 0;
  if (type == kColumnPicture) return ByteValue{cell.picture};
  return cell.text;
}

// An omitted end means the start, giving a single row or column. Ends past the table are cut back,
// starts are not: with 10 rows, 8 to 99 becomes 8 to 9, while a start of 10 fails. Both ends hold
// a value afterwards, so callers may dereference them.
bool GridModel::ClampRectangle(int32_t start_row, int32_t start_column, std::optional<int32_t>& end_row,
                               std::optional<int32_t>& end_column) const {
  int32_t er = end_row.value_or(start_row);
  int32_t ec = end_column.value_or(start_column);
  if (er >= RowCount() - 1) er = RowCount() - 1;
  if (ec >= ColumnCount() - 1) ec = ColumnCount() - 1;
  end_row = er;
  end_column = ec;
  return start_row >= 0 && start_column >= 0 && er >= 0 && ec >= 0 && start_row <= er && start_column <= ec &&
         CellExists(start_row, start_column) && CellExists(er, ec);
}

bool GridModel::SetAlignment(int32_t start_row, int32_t start_column, std::optional<int32_t> end_row,
                             std::optional<int32_t> end_column, int32_t alignment) {
  if (!ClampRectangle(start_row, start_column, end_row, end_column)) return false;
  // 2 centres and 3 aligns right; other values, unknown ones included, align left.
  uint32_t horizontal = alignment == 2 ? kDtCenter : alignment == 3 ? kDtRight : kDtLeft;
  for (int32_t r = start_row; r <= *end_row; ++r) {
    RowChanged(r);
    for (int32_t c = start_column; c <= *end_column; ++c) {
      // The format is rebuilt from scratch, and word break is the only old flag that survives;
      // cells without it become single-line.
      const uint32_t old = CellAt(r, c).format;
      const uint32_t format =
          kDtNoPrefix | kDtVCenter | horizontal | ((old & kDtWordBreak) ? kDtWordBreak : kDtSingleLine);
      if (format != old) table_.MutableCellAt(r, c).format = format;
    }
  }
  // Applying the merged ranges again can reach rows outside the rectangle, so with ranges present
  // the whole table is marked.
  if (!table_.merged_ranges.empty()) RowsChangedFrom(0);
  ApplyMergedRanges(table_);
  NotifyChanged();
  return true;
}

bool GridModel::SetColumnWidth(int32_t column, int32_t width) {
  if (column < 0 || column >= ColumnCount() || width < 0) return false;
  // No row is marked: a width belongs neither to a row's cells nor to its height.
  table_.column_widths[column] = width;
  NotifyChanged();
  return true;
}

bool GridModel::InsertRow(const Text& heading, std::optional<int32_t> position) {
  const bool empty = RowCount() == 0 && FixedRowCount() == 0 && FixedColumnCount() == 0;
  // Checked before anything changes. An empty grid needs room for two rows, as it also gets a
  // heading row, and for at least one column.
  if (!TableFitsFile(static_cast<int64_t>(RowCount()) + (empty ? 2 : 1), std::max(ColumnCount(), 1))) return false;
  if (empty) {
    SetFixedRowCount(1);
    SetFixedColumnCount(1);
  }
  int32_t at = position.value_or(RowCount());
  // A position inside the fixed rows or past the end appends. With 5 rows, 1 of them fixed, 3
  // stays 3, while 0 and 9 both become 5.
  if (at < FixedRowCount() || at >= RowCount()) at = RowCount();
  int32_t focus_row = focus_row_, focus_column = focus_column_;
  ClearSelection();
  // The focus is taken off before rows shift, while its coordinates still lead to the marked cell.
  // It returns below to the same coordinates, not the same cell: with the focus in row 3, an
  // insertion at 2 leaves it on what was row 2.
  RemoveFocus();
  if (ColumnCount() == 0) SetColumnCount(1);
  int32_t height = RowCount() > 0 ? table_.row_heights[0] : 24;
  RowsChangedFrom(at);
  table_.InsertRow(at, height, heading);
  // Ranges at or below the new row move down, and a range it falls into grows. For an insertion at
  // 4, rows 5 to 6 become 6 to 7, 3 to 5 become 3 to 6, and 1 to 2 stay.
  for (MergedRange& m : table_.merged_ranges) {
    if (m.top >= at) {
      ++m.top;
      ++m.bottom;
      if (m.master_row >= at) ++m.master_row;
    } else if (m.bottom >= at) {
      ++m.bottom;
    }
  }
  // With banding on, the data rows above the insertion are marked as well, not only those from it
  // on.
  if (settings().banding) RowsChangedFrom(FixedRowCount());
  SetFocusCell(focus_row, focus_column);
  NotifyChanged();
  return true;
}

void GridModel::SetReadOnly(int32_t start_row, int32_t start_column, std::optional<int32_t> end_row,
                            std::optional<int32_t> end_column, bool read_only) {
  if (!ClampRectangle(start_row, start_column, end_row, end_column)) return;
  for (int32_t r = start_row; r <= *end_row; ++r) {
    RowChanged(r);
    for (int32_t c = start_column; c <= *end_column; ++c) {
      const uint32_t old = CellAt(r, c).state;
      // Only the read-only bit changes; focus, selection and the other state bits stay as they
      // were.
      const uint32_t state = read_only ? old | kStateReadOnly : old & ~kStateReadOnly;
      if (state != old) table_.MutableCellAt(r, c).state = state;
    }
  }
}

// Selection and focus are bits in the cells' state words, so they must go before Encode or they
// would end up in the file. The caller gets shared ownership of a constant image.
std::shared_ptr<const TableRecords::Image> GridModel::EncodeForSave() {
  ClearSelection();
  RemoveFocus();
  NotifyChanged();
  return records_.Encode(table_);
}

Status GridModel::SaveToFile(const Text& path, const FileWriter& writer) {
  std::vector<std::string_view> pieces;
  std::shared_ptr<const TableRecords::Image> image = EncodeForSave();
  const std::string utf8_path = GbkToUtf8(path);
  // The size is checked before the replacement starts, so a table that does not fit leaves the
  // existing file as it is.
  if (Status fits = TableFileFits(image->size(), utf8_path); !fits) return fits;
  // The pieces are views, so the image has to stay alive until the write returns.
  image->Pieces(pieces);
  return ReplaceFileAtomically(utf8_path, pieces, writer);
}

void GridModel::QueueSaveToFile(const Text& path, FileSaveQueue& saves) {
  // The pieces are gathered on the queue's thread, and only for a save that
  // no later one supersedes.
  std::shared_ptr<const TableRecords::Image> image = EncodeForSave();
  std::string utf8_path = GbkToUtf8(path);
  // Computed before the path is moved away in the next statement. The status travels with the
  // content, since this method returns nothing.
  Status fits = TableFileFits(image->size(), utf8_path);
  // The lambda holds its own share of the image, which keeps the bytes alive on the queue's thread
  // after this call has returned.
  saves.Replace(std::move(utf8_path),
                FileContent{[image](std::vector<std::string_view>& pieces) { image->Pieces(pieces); }, fits});
}

TableLoadResult GridModel::LoadFromFile(const Text& path) { return LoadTableFile(*this, path); }

std::string EncodeTableFile(const GridModel& grid) { return EncodeTableFile(grid.table()); }

namespace {

// Reads a file with `read` into a table that starts as the grid's settings,
// which the grid adopts unless the file was refused. The settings no file
// version carries (the grid-line width, the default font) stay the grid's.
template <typename Read>
TableLoadResult ReadInto(GridModel& grid, Read read) {
  // Reading into a table of its own means that a refused file leaves the grid's cells, focus and
  // settings untouched.
  Table loaded;
  loaded.settings = grid.settings();
  loaded.default_font = grid.default_font();
  loaded.print = grid.print_settings();
  TableLoadResult result = read(loaded);
  if (result.grid_changed) grid.AdoptTable(std::move(loaded));
  return result;
}

}  // namespace

TableLoadResult DecodeTableFile(std::string_view data, GridModel& grid) {
  // Passing a Table picks the table codec's overload, not this function again.
  return ReadInto(grid, [&](Table& table) { return DecodeTableFile(data, table); });
}

TableLoadResult LoadTableFile(GridModel& grid, const Text& path) {
  return ReadInto(grid, [&](Table& table) { return LoadTableFile(table, path); });
}
