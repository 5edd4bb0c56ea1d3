// The table grid: rows and columns of cells with their settings, the focus
// cell, and the operations the board calls on its table. No toolkit types here;
// the widget reads the model and is told of every change through the observer.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "grid/byte_io.h"
#include "grid/grid_types.h"
#include "grid/table_records.h"
#include "platform/file_save_queue.h"

class GridModel {
 public:
  GridModel();

  // --- the operations the board relies on -------------------------------
  int32_t GetCursorRow() const { return focus_row_; }
  bool SetCellData(int32_t row, int32_t column, int32_t kind, const CellValue& value);
  CellValue GetCellData(int32_t row, int32_t column) const;
  bool SetAlignment(int32_t start_row, int32_t start_column, std::optional<int32_t> end_row,
                    std::optional<int32_t> end_column, int32_t alignment);
  bool SetColumnWidth(int32_t column, int32_t width);
  bool InsertRow(const Text& heading = Text(), std::optional<int32_t> position = std::nullopt);
  void SetReadOnly(int32_t start_row, int32_t start_column, std::optional<int32_t> end_row,
                   std::optional<int32_t> end_column, bool read_only);
  bool SaveToFile(const Text& path);
  // SaveToFile with the write left to `saves`: the table is prepared and
  // encoded now, as SaveToFile does, and the file replaced on its thread.
  void QueueSaveToFile(const Text& path, FileSaveQueue& saves);
  bool LoadFromFile(const Text& path);
  int32_t RowCount() const { return static_cast<int32_t>(rows_.size()); }

  // --- structure ---------------------------------------------------------
  int32_t ColumnCount() const { return static_cast<int32_t>(column_widths_.size()); }
  int32_t FixedRowCount() const { return fixed_rows_; }
  int32_t FixedColumnCount() const { return fixed_columns_; }
  // Counts below 0 are ignored. Growing adds default cells; the fixed counts
  // grow the row or column count when they exceed it.
  void SetRowCount(int32_t count);
  void SetColumnCount(int32_t count);
  void SetFixedRowCount(int32_t count);
  void SetFixedColumnCount(int32_t count);
  int32_t RowHeight(int32_t row) const { return row_heights_[row]; }
  int32_t ColumnWidth(int32_t column) const { return column_widths_[column]; }
  void SetRowHeight(int32_t row, int32_t height);
  // Deletes every cell, row, column, list and rule and removes the focus.
  void Clear();

  bool CellExists(int32_t row, int32_t column) const {
    return row >= 0 && column >= 0 && row < RowCount() && column < ColumnCount();
  }
  bool IsFixed(int32_t row, int32_t column) const { return row < fixed_rows_ || column < fixed_columns_; }
  const Cell& CellAt(int32_t row, int32_t column) const { return rows_[row][column]; }
  Cell& MutableCellAt(int32_t row, int32_t column) {
    RowChanged(row);
    return rows_[row][column];
  }
  // Replaces a cell's whole state word.
  void SetCellState(int32_t row, int32_t column, uint32_t state) {
    RowChanged(row);
    rows_[row][column].state = state;
    if (state & kStateSelected) may_have_selection_ = true;
  }
  // Sets a cell's text as the grid does for the user and the file: number
  // columns reformat it, and a cell outside row 0 and column 0 is marked modified.
  void SetCellTextAsEdited(int32_t row, int32_t column, const Text& text);
  // False for cells the user may not change: fixed, read-only, or a grid that is not editable.
  bool IsUserEditable(int32_t row, int32_t column) const;

  // --- focus and selection -----------------------------------------------
  int32_t FocusRow() const { return focus_row_; }
  int32_t FocusColumn() const { return focus_column_; }
  // Moves the focus, raising a row or column below the fixed area into it; -1 stays -1.
  void SetFocusCell(int32_t row, int32_t column);
  void RemoveFocus() { SetFocusCell(-1, -1); }
  void ClearSelection();

  // --- settings and lists --------------------------------------------------
  GridSettings& settings() { return settings_; }
  const GridSettings& settings() const { return settings_; }
  const LogFont& default_font() const { return default_font_; }
  std::vector<ColumnType>& column_types() { return column_types_; }
  const std::vector<ColumnType>& column_types() const { return column_types_; }
  std::vector<MergedRange>& merged_ranges() { return merged_ranges_; }
  const std::vector<MergedRange>& merged_ranges() const { return merged_ranges_; }
  std::vector<GridRule>& row_formulas() { return row_formulas_; }
  const std::vector<GridRule>& row_formulas() const { return row_formulas_; }
  std::vector<GridRule>& column_totals() { return column_totals_; }
  const std::vector<GridRule>& column_totals() const { return column_totals_; }
  PrintSettings& print_settings() { return print_; }
  const PrintSettings& print_settings() const { return print_; }
  // The type code of a column, 0 when it has none; a column listed more than
  // once takes its first entry.
  int32_t ColumnTypeOf(int32_t column) const;

  // Called after every change that needs a repaint.
  void SetObserver(std::function<void()> observer) { observer_ = std::move(observer); }
  void NotifyChanged() const {
    if (observer_) observer_();
  }

 private:
  const ColumnType* FindColumnType(int32_t column) const;
  // The decimals of a number column; nullopt for a column of any other type.
  std::optional<int32_t> NumberColumnDecimals(int32_t column) const;
  Cell NewCell(int32_t row, int32_t column) const;
  // Every change to the cells of `row`, or to where rows from `row` on stand,
  // goes through here, so that a save encodes again only from there.
  void RowChanged(int32_t row) { unsaved_from_row_ = std::min(unsaved_from_row_, row); }
  void RefreshFixedBits();
  // What a save does before it writes: no selection, no focus, the rows
  // changed since the last save encoded again. The bytes of the whole file.
  std::string_view EncodeForSave();
  // Clamps a rectangle by the grid's rules; false when nothing of it is valid.
  bool ClampRectangle(int32_t start_row, int32_t start_column, std::optional<int32_t>& end_row,
                      std::optional<int32_t>& end_column) const;

  GridSettings settings_;
  LogFont default_font_;
  std::vector<std::vector<Cell>> rows_;
  std::vector<int32_t> row_heights_;
  std::vector<int32_t> column_widths_;
  int32_t fixed_rows_ = 0;
  int32_t fixed_columns_ = 0;
  int32_t focus_row_ = -1;
  int32_t focus_column_ = -1;
  std::vector<ColumnType> column_types_;
  std::vector<MergedRange> merged_ranges_;
  std::vector<GridRule> row_formulas_;
  std::vector<GridRule> column_totals_;
  PrintSettings print_;
  std::function<void()> observer_;
  bool may_have_selection_ = false;  // false: no cell carries the selected bit
  // The cell records of the last save, and the first row changed since.
  TableRecords saved_records_;
  int32_t unsaved_from_row_ = 0;
  ByteWriter save_buffer_;
};
