/*
 * Changes a table's shape and texts while keeping its parts in step: every row holds one cell per
 * column width, and there is one height per row. Growing fills the new places through NewCell, and
 * the fixed-count setters grow the grid first if they must, then set the state bits anew. Edited
 * text in a number column is rounded to the column's decimals before it is stored. Two free
 * functions weigh a grid's cell count against the size of a file.
 */
#include "grid/table.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "grid/table_format.h"

// The whole text must parse: "12abc" and "inf" give nullopt, while an empty text stays empty.
// Decimals are held between 0 and 15; "2.5" with 2 becomes "2.50".
std::optional<Text> NumberColumnText(const Text& text, int32_t decimals) {
  if (text.empty()) return text;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(value)) return std::nullopt;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals < 0 ? 0 : decimals > 15 ? 15 : decimals, value);
  return Text(buf);
}

bool TableFileHolds(int64_t rows, int64_t columns, uint64_t file_bytes) {
  if (rows < 0 || columns < 0) return false;
  const uint64_t cells = static_cast<uint64_t>(rows) * static_cast<uint64_t>(columns);
  return cells <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) &&
         cells <= table_format::kCellsPerFileByte * file_bytes;
}

bool TableFitsFile(int64_t rows, int64_t columns) {
  if (rows < 0 || columns < 0 || rows > std::numeric_limits<int32_t>::max() ||
      columns > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  // Each row and column costs 4 bytes for its size: 100 rows and 10 columns add 440 to the header
  // and settings. The range check above keeps the sum and the product from overflowing.
  const uint64_t smallest = table_format::kHeaderSize + table_format::SettingsBlockSize(table_format::kWrittenVersion) +
                            4 * static_cast<uint64_t>(rows + columns);
  return TableFileHolds(rows, columns, smallest);
}

Cell Table::NewCell(int32_t row, int32_t column) const {
  Cell cell;
  cell.font = default_font;
  // Tests the length of the row above, not ColumnCount(), which SetColumnCount has already raised
  // while it adds cells. Both setters build from the top down, so that row is complete by now and
  // its format passes on through all the new rows.
  if (row > 0 && row - 1 < RowCount() && column < static_cast<int32_t>(rows[row - 1].size())) {
    cell.format = rows[row - 1][column].format;
  }
  if (IsFixed(row, column)) cell.state = kStateFixed;
  return cell;
}

void Table::RefreshFixedBits() {
  for (int32_t r = 0; r < RowCount(); ++r) {
    for (int32_t c = 0; c < ColumnCount(); ++c) {
      uint32_t& state = rows[r][c].state;
      state = IsFixed(r, c) ? (state | kStateFixed) & ~kStateFocus : state & ~kStateFixed;
    }
  }
}

void Table::SetRowCount(int32_t count) {
  if (count < 0) return;
  if (count < fixed_rows) fixed_rows = count;
  rows.resize(std::min(RowCount(), count));
  row_heights.resize(rows.size());
  rows.reserve(count);
  while (RowCount() < count) {
    const int32_t r = RowCount();
    std::vector<Cell> row;
    row.reserve(ColumnCount());
    for (int32_t c = 0; c < ColumnCount(); ++c) row.push_back(NewCell(r, c));
    rows.push_back(std::move(row));
    row_heights.push_back(settings.default_row_height);
  }
}

void Table::SetColumnCount(int32_t count) {
  if (count < 0) return;
  if (count < fixed_columns) fixed_columns = count;
  // Taken before the widths change, since ColumnCount() is their number. When shrinking, old is
  // above count and the loop below adds nothing.
  const int32_t old = ColumnCount();
  column_widths.resize(count, settings.default_column_width);
  for (int32_t r = 0; r < RowCount(); ++r) {
    rows[r].resize(std::min(old, count));
    rows[r].reserve(count);
    for (int32_t c = old; c < count; ++c) rows[r].push_back(NewCell(r, c));
  }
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

void Table::Clear() {
  rows.clear();
  row_heights.clear();
  column_widths.clear();
  fixed_rows = fixed_columns = 0;
  column_types.clear();
  merged_ranges.clear();
  row_formulas.clear();
  column_totals.clear();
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
  Cell& cell = rows[row][column];
  cell.text = text;
  // Fixed cells are exempt, so a heading such as "Price" survives in a number column; in an
  // ordinary cell there it would be stored as an empty text.
  std::optional<int32_t> decimals = IsFixed(row, column) ? std::nullopt : NumberColumnDecimals(column);
  if (decimals) cell.text = NumberColumnText(text, *decimals).value_or(Text());
  if (row != 0 && column != 0) cell.state |= kStateModified;
}
