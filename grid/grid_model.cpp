#include "grid/grid_model.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "grid/merged_ranges.h"
#include "grid/table_file.h"
#include "platform/encoding.h"
#include "platform/read_file.h"

bool FontsDiffer(const LogFont& a, const LogFont& b) {
  return std::strncmp(a.face_name, b.face_name, sizeof a.face_name) != 0 || a.height != b.height ||
         a.weight != b.weight || a.italic != b.italic || a.underline != b.underline || a.strike_out != b.strike_out;
}

namespace {

bool LooksLikeImage(const Bytes& data) {
  auto starts = [&](std::string_view magic) { return data.compare(0, magic.size(), magic) == 0; };
  return data.size() > 8 && (starts("BM") || starts("\x89PNG\r\n\x1a\n") || starts("\xFF\xD8\xFF") ||
                             starts("GIF87a") || starts("GIF89a"));
}

std::optional<Bytes> ReadImageFile(const Text& path) {
  Bytes data;
  if (ReadWholeFile(GbkToUtf8(path), &data) != FileRead::kOk) return std::nullopt;
  return data;
}

// A number column keeps its texts as numbers rounded to the column's decimals.
std::optional<Text> NumberColumnText(const Text& text, int32_t decimals) {
  if (text.empty()) return text;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(value)) return std::nullopt;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals < 0 ? 0 : decimals > 15 ? 15 : decimals, value);
  return Text(buf);
}

}  // namespace

GridModel::GridModel() = default;

Cell GridModel::NewCell(int32_t row, int32_t column) const {
  Cell cell;
  cell.font = default_font_;
  if (row > 0 && row - 1 < RowCount() && column < static_cast<int32_t>(rows_[row - 1].size())) {
    cell.format = rows_[row - 1][column].format;
  }
  if (IsFixed(row, column)) cell.state = kStateFixed;
  return cell;
}

void GridModel::RefreshFixedBits() {
  RowChanged(0);
  for (int32_t r = 0; r < RowCount(); ++r) {
    for (int32_t c = 0; c < ColumnCount(); ++c) {
      uint32_t& state = rows_[r][c].state;
      state = IsFixed(r, c) ? (state | kStateFixed) & ~kStateFocus : state & ~kStateFixed;
    }
  }
  SetFocusCell(focus_row_, focus_column_);
}

void GridModel::SetRowCount(int32_t count) {
  if (count < 0) return;
  RowChanged(std::min(RowCount(), count));
  if (count < fixed_rows_) fixed_rows_ = count;
  while (RowCount() > count) {
    rows_.pop_back();
    row_heights_.pop_back();
  }
  while (RowCount() < count) {
    int32_t r = RowCount();
    std::vector<Cell> row;
    row.reserve(ColumnCount());
    for (int32_t c = 0; c < ColumnCount(); ++c) row.push_back(NewCell(r, c));
    rows_.push_back(std::move(row));
    row_heights_.push_back(settings_.default_row_height);
  }
  if (focus_row_ >= count) RemoveFocus();
  NotifyChanged();
}

void GridModel::SetColumnCount(int32_t count) {
  if (count < 0) return;
  RowChanged(0);
  if (count < fixed_columns_) fixed_columns_ = count;
  int32_t old = ColumnCount();
  column_widths_.resize(count, settings_.default_column_width);
  for (int32_t r = 0; r < RowCount(); ++r) {
    rows_[r].resize(std::min(old, count));
    rows_[r].reserve(count);
    for (int32_t c = old; c < count; ++c) rows_[r].push_back(NewCell(r, c));
  }
  if (focus_column_ >= count) RemoveFocus();
  NotifyChanged();
}

void GridModel::SetFixedRowCount(int32_t count) {
  if (count < 0) return;
  if (count > RowCount()) SetRowCount(count);
  fixed_rows_ = count;
  RefreshFixedBits();
  NotifyChanged();
}

void GridModel::SetFixedColumnCount(int32_t count) {
  if (count < 0) return;
  if (count > ColumnCount()) SetColumnCount(count);
  fixed_columns_ = count;
  RefreshFixedBits();
  NotifyChanged();
}

void GridModel::SetRowHeight(int32_t row, int32_t height) {
  if (row < 0 || row >= RowCount() || height < 0) return;
  row_heights_[row] = height;
  NotifyChanged();
}

void GridModel::Clear() {
  RowChanged(0);
  rows_.clear();
  row_heights_.clear();
  column_widths_.clear();
  fixed_rows_ = fixed_columns_ = 0;
  focus_row_ = focus_column_ = -1;
  column_types_.clear();
  merged_ranges_.clear();
  row_formulas_.clear();
  column_totals_.clear();
  NotifyChanged();
}

void GridModel::SetFocusCell(int32_t row, int32_t column) {
  if (CellExists(focus_row_, focus_column_)) {
    RowChanged(focus_row_);
    rows_[focus_row_][focus_column_].state &= ~kStateFocus;
  }
  if (row >= 0 && row < fixed_rows_) row = fixed_rows_;
  if (column >= 0 && column < fixed_columns_) column = fixed_columns_;
  focus_row_ = row;
  focus_column_ = column;
  if (CellExists(row, column)) {
    RowChanged(row);
    rows_[row][column].state |= kStateFocus;
  }
}

void GridModel::ClearSelection() {
  if (!may_have_selection_) return;  // saves a scan of every cell on every row appended and saved
  may_have_selection_ = false;
  RowChanged(0);
  for (auto& row : rows_) {
    for (Cell& cell : row) cell.state &= ~kStateSelected;
  }
}

const ColumnType* GridModel::FindColumnType(int32_t column) const {
  for (const ColumnType& t : column_types_) {
    if (t.column == column) return &t;
  }
  return nullptr;
}

int32_t GridModel::ColumnTypeOf(int32_t column) const {
  const ColumnType* t = FindColumnType(column);
  return t ? t->type : 0;
}

std::optional<int32_t> GridModel::NumberColumnDecimals(int32_t column) const {
  const ColumnType* t = FindColumnType(column);
  if (!t || t->type != kColumnNumber) return std::nullopt;
  return t->value_b;
}

bool GridModel::IsUserEditable(int32_t row, int32_t column) const {
  return settings_.editable && CellExists(row, column) && !IsFixed(row, column) &&
         !(rows_[row][column].state & kStateReadOnly);
}

void GridModel::SetCellTextAsEdited(int32_t row, int32_t column, const Text& text) {
  if (!CellExists(row, column)) return;
  RowChanged(row);
  Cell& cell = rows_[row][column];
  cell.text = text;
  std::optional<int32_t> decimals = IsFixed(row, column) ? std::nullopt : NumberColumnDecimals(column);
  if (decimals) cell.text = NumberColumnText(text, *decimals).value_or(Text());
  if (row != 0 && column != 0) cell.state |= kStateModified;
  NotifyChanged();
}

bool GridModel::SetCellData(int32_t row, int32_t column, int32_t kind, const CellValue& value) {
  if (!CellExists(row, column)) return false;
  RowChanged(row);
  Cell& cell = rows_[row][column];
  bool fixed = IsFixed(row, column);
  int32_t type = ColumnTypeOf(column);
  if (kind == kDataText) {
    if (std::holds_alternative<bool>(value) || std::holds_alternative<ByteValue>(value)) return false;
    if (!fixed && (type == kColumnPicture || type == kColumnCheckBox)) return false;
    Text text;
    char buf[64];
    if (auto* t = std::get_if<Text>(&value)) {
      text = *t;
    } else if (auto* i8 = std::get_if<int8_t>(&value)) {
      text = std::to_string(*i8);
    } else if (auto* i16 = std::get_if<int16_t>(&value)) {
      text = std::to_string(*i16);
    } else if (auto* i32 = std::get_if<int32_t>(&value)) {
      text = std::to_string(*i32);
    } else if (auto* i64 = std::get_if<int64_t>(&value)) {
      text = std::to_string(*i64);
    } else if (auto* f = std::get_if<float>(&value)) {
      std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(*f));
      text = buf;
    } else if (auto* d = std::get_if<double>(&value)) {
      std::snprintf(buf, sizeof buf, "%.13g", *d);
      text = buf;
    }
    if (std::optional<int32_t> decimals = fixed ? std::nullopt : NumberColumnDecimals(column)) {
      auto number = NumberColumnText(text, *decimals);
      if (!number) return false;
      text = *number;
    }
    cell.text = std::move(text);
    NotifyChanged();
    return true;
  }
  if (kind == kDataCheck) {
    auto* flag = std::get_if<bool>(&value);
    if (!flag || type != kColumnCheckBox) return false;
    cell.check = *flag ? 1 : 0;
    NotifyChanged();
    return true;
  }
  if (kind == kDataPicture) {
    if (type != kColumnPicture) return false;
    std::optional<Bytes> image;
    if (auto* bytes = std::get_if<ByteValue>(&value)) image = bytes->data;
    if (auto* path = std::get_if<Text>(&value)) image = ReadImageFile(*path);
    if (!image || !LooksLikeImage(*image)) return false;
    cell.picture = std::move(*image);
    NotifyChanged();
    return true;
  }
  return false;
}

CellValue GridModel::GetCellData(int32_t row, int32_t column) const {
  int32_t type = ColumnTypeOf(column);
  if (!CellExists(row, column)) {
    if (type == kColumnPicture) return ByteValue{};
    return false;
  }
  const Cell& cell = rows_[row][column];
  if (row < fixed_rows_) return cell.text;
  if (type == kColumnCheckBox) return cell.check != 0;
  if (type == kColumnPicture) return ByteValue{cell.picture};
  return cell.text;
}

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
  RowChanged(start_row);
  uint32_t horizontal = alignment == 2 ? kDtCenter : alignment == 3 ? kDtRight : kDtLeft;
  for (int32_t r = start_row; r <= *end_row; ++r) {
    for (int32_t c = start_column; c <= *end_column; ++c) {
      uint32_t& format = rows_[r][c].format;
      format = kDtNoPrefix | kDtVCenter | horizontal | ((format & kDtWordBreak) ? kDtWordBreak : kDtSingleLine);
    }
  }
  ApplyMergedRanges(*this);
  NotifyChanged();
  return true;
}

bool GridModel::SetColumnWidth(int32_t column, int32_t width) {
  if (column < 0 || column >= ColumnCount() || width < 0) return false;
  column_widths_[column] = width;
  NotifyChanged();
  return true;
}

bool GridModel::InsertRow(const Text& heading, std::optional<int32_t> position) {
  if (RowCount() == 0 && fixed_rows_ == 0 && fixed_columns_ == 0) {
    SetFixedRowCount(1);
    SetFixedColumnCount(1);
  }
  int32_t at = position.value_or(RowCount());
  if (at < fixed_rows_ || at >= RowCount()) at = RowCount();
  int32_t focus_row = focus_row_, focus_column = focus_column_;
  ClearSelection();
  RemoveFocus();
  if (ColumnCount() == 0) SetColumnCount(1);
  int32_t height = RowCount() > 0 ? row_heights_[0] : 24;
  std::vector<Cell> row;
  row.reserve(ColumnCount());
  for (int32_t c = 0; c < ColumnCount(); ++c) {
    Cell cell = NewCell(at, c);  // takes the format of the cell above the insertion point
    cell.state = c < fixed_columns_ ? kStateFixed : 0;
    row.push_back(std::move(cell));
  }
  if (!row.empty()) row[0].text = heading;
  RowChanged(at);
  rows_.insert(rows_.begin() + at, std::move(row));
  row_heights_.insert(row_heights_.begin() + at, height);
  for (MergedRange& m : merged_ranges_) {
    if (m.top >= at) {
      ++m.top;
      ++m.bottom;
      if (m.master_row >= at) ++m.master_row;
    } else if (m.bottom >= at) {
      ++m.bottom;
    }
  }
  if (settings_.banding) {
    RowChanged(fixed_rows_);
    for (int32_t r = fixed_rows_; r < RowCount(); ++r) {
      for (int32_t c = fixed_columns_; c < ColumnCount(); ++c) {
        bool odd = ((settings_.banding_by_rows ? r : c) % 2) != 0;
        rows_[r][c].background = odd ? settings_.banding_odd : settings_.banding_even;
      }
    }
  }
  SetFocusCell(focus_row, focus_column);
  NotifyChanged();
  return true;
}

void GridModel::SetReadOnly(int32_t start_row, int32_t start_column, std::optional<int32_t> end_row,
                            std::optional<int32_t> end_column, bool read_only) {
  if (!ClampRectangle(start_row, start_column, end_row, end_column)) return;
  RowChanged(start_row);
  for (int32_t r = start_row; r <= *end_row; ++r) {
    for (int32_t c = start_column; c <= *end_column; ++c) {
      uint32_t& state = rows_[r][c].state;
      state = read_only ? state | kStateReadOnly : state & ~kStateReadOnly;
    }
  }
}

std::string_view GridModel::EncodeForSave() {
  ClearSelection();
  RemoveFocus();
  NotifyChanged();
  // Only the rows changed since the last save are encoded again; the file is
  // still written whole.
  saved_records_.Update(*this, std::exchange(unsaved_from_row_, RowCount()));
  EncodeTableFile(*this, saved_records_, save_buffer_);
  return save_buffer_.view();
}

bool GridModel::SaveToFile(const Text& path) { return ReplaceFileAtomically(GbkToUtf8(path), EncodeForSave()); }

void GridModel::QueueSaveToFile(const Text& path, FileSaveQueue& saves) {
  saves.Replace(GbkToUtf8(path), std::string(EncodeForSave()));
}

bool GridModel::LoadFromFile(const Text& path) { return LoadTableFile(*this, path).ok; }
