// The table as a plain value: grid-wide settings, the cells row by row, row and
// column sizes and the lists the file keeps, with the grid's own rules for its
// shape. The grid model adopts one the table file gives and lends its own to
// the file's writer, so neither the file nor the model needs the other.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "grid/grid_types.h"

struct Table {
  GridSettings settings;
  LogFont default_font;
  std::vector<std::vector<Cell>> rows;
  std::vector<int32_t> row_heights;
  std::vector<int32_t> column_widths;
  int32_t fixed_rows = 0;
  int32_t fixed_columns = 0;
  std::vector<ColumnType> column_types;
  std::vector<MergedRange> merged_ranges;
  std::vector<GridRule> row_formulas;
  std::vector<GridRule> column_totals;
  PrintSettings print;

  int32_t RowCount() const { return static_cast<int32_t>(rows.size()); }
  int32_t ColumnCount() const { return static_cast<int32_t>(column_widths.size()); }
  bool CellExists(int32_t row, int32_t column) const {
    return row >= 0 && column >= 0 && row < RowCount() && column < ColumnCount();
  }
  bool IsFixed(int32_t row, int32_t column) const { return row < fixed_rows || column < fixed_columns; }

  // A cell for (row, column) as the grid makes one: the default font, the
  // format of the cell above, the fixed bit in a fixed row or column.
  Cell NewCell(int32_t row, int32_t column) const;
  // Counts below 0 are ignored. Growing adds new cells; the fixed counts grow the row or column
  // count when they exceed it and set the fixed bits anew, which also takes
  // the focus bit off every fixed cell.
  void SetRowCount(int32_t count);
  void SetColumnCount(int32_t count);
  void SetFixedRowCount(int32_t count);
  void SetFixedColumnCount(int32_t count);
  // Deletes every cell, row, column, list and rule; the settings stay.
  void Clear();

  // The type code of a column, 0 when it has none; a column listed more than
  // once takes its first entry.
  int32_t ColumnTypeOf(int32_t column) const;
  // The decimals of a number column; nullopt for a column of any other type.
  std::optional<int32_t> NumberColumnDecimals(int32_t column) const;
  // Sets a cell's text as the grid does for the user and the file: number
  // columns reformat it, and a cell outside row 0 and column 0 is marked modified.
  void SetCellTextAsEdited(int32_t row, int32_t column, const Text& text);

 private:
  const ColumnType* FindColumnType(int32_t column) const;
  void RefreshFixedBits();
};

// A number column keeps its texts as numbers rounded to the column's decimals;
// nullopt for a text that is no number.
std::optional<Text> NumberColumnText(const Text& text, int32_t decimals);

// Whether a table file can hold a grid of `rows` x `columns`: every record
// count of the file is a 32-bit integer, and the reader gives a file at most
// kTableCellsPerFileByte cells for each byte it holds, so that a few bytes
// cannot make it allocate without bound. A grid fits when its smallest file
// (header, settings and sizes alone) holds it; a file of more bytes holds
// larger grids, so every grid that fits is read back.
bool TableFileHolds(int64_t rows, int64_t columns, uint64_t file_bytes);
bool TableFitsFile(int64_t rows, int64_t columns);
