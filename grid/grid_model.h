// The table grid: a table of cells with its settings, the focus cell, and the
// operations the board calls on its table. No toolkit types here; the widget
// reads the model and is told of every change through the observer.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "grid/grid_types.h"
#include "grid/table.h"
#include "grid/table_file.h"
#include "grid/table_records.h"
#include "platform/file_save_queue.h"

class GridModel {
 public:
  GridModel();

  // --- the operations the board relies on -------------------------------
  int32_t GetCursorRow() const { return focus_row_; }
  bool SetCellData(int32_t row, int32_t column, int32_t kind, CellValue value);
  CellValue GetCellData(int32_t row, int32_t column) const;
  bool SetAlignment(int32_t start_row, int32_t start_column, std::optional<int32_t> end_row,
                    std::optional<int32_t> end_column, int32_t alignment);
  bool SetColumnWidth(int32_t column, int32_t width);
  // False, and nothing changes, when a table file could not hold one row more
  // (TableFitsFile).
  bool InsertRow(const Text& heading = Text(), std::optional<int32_t> position = std::nullopt);
  void SetReadOnly(int32_t start_row, int32_t start_column, std::optional<int32_t> end_row,
                   std::optional<int32_t> end_column, bool read_only);
  // Removes the selection and the focus, then replaces the table file at
  // `path` with the table as SaveTableFile does, the bytes going into the new
  // file through `writer`; its status names the path in UTF-8.
  Status SaveToFile(const Text& path, const FileWriter& writer = SystemFileWriter());
  // SaveToFile with the write left to `saves`: the table is prepared and
  // encoded now, as SaveToFile does, and the file replaced on its thread.
  void QueueSaveToFile(const Text& path, FileSaveQueue& saves);
  // LoadTableFile into this grid: why a file was refused stays in the result.
  TableLoadResult LoadFromFile(const Text& path);
  int32_t RowCount() const { return table_.RowCount(); }

  // --- the table as a value ---------------------------------------------------
  // Lent to the file's writer and to readers of the whole.
  const Table& table() const { return table_; }
  // Replaces the table with `table`, as a load does: no focus, one
  // notification for the whole change.
  void AdoptTable(Table table);

  // --- structure ---------------------------------------------------------
  int32_t ColumnCount() const { return table_.ColumnCount(); }
  int32_t FixedRowCount() const { return table_.fixed_rows; }
  int32_t FixedColumnCount() const { return table_.fixed_columns; }
  // Counts below 0, and growth past what a table file holds (TableFitsFile),
  // are ignored. Growing adds default cells; the fixed counts grow the row or
  // column count when they exceed it.
  void SetRowCount(int32_t count);
  void SetColumnCount(int32_t count);
  void SetFixedRowCount(int32_t count);
  void SetFixedColumnCount(int32_t count);
  int32_t RowHeight(int32_t row) const { return table_.row_heights[row]; }
  int32_t ColumnWidth(int32_t column) const { return table_.column_widths[column]; }
  void SetRowHeight(int32_t row, int32_t height);
  // Deletes every cell, row, column, list and rule and removes the focus.
  void Clear();

  bool CellExists(int32_t row, int32_t column) const { return table_.CellExists(row, column); }
  bool IsFixed(int32_t row, int32_t column) const { return table_.IsFixed(row, column); }
  const Cell& CellAt(int32_t row, int32_t column) const { return table_.CellAt(row, column); }
  Cell& MutableCellAt(int32_t row, int32_t column) {
    RowChanged(row);
    return table_.MutableCellAt(row, column);
  }
  // Replaces a cell's whole state word.
  void SetCellState(int32_t row, int32_t column, uint32_t state) {
    RowChanged(row);
    table_.MutableCellAt(row, column).state = state;
    if (state & kStateSelected) may_have_selection_ = true;
  }
  // Sets a cell's text as the grid does for the user: number columns reformat
  // it, a cell outside row 0 and column 0 is marked modified, and the edit
  // observer is told.
  void SetCellTextAsEdited(int32_t row, int32_t column, const Text& text);
  // False for cells the user may not change: fixed, read-only, or a grid that is not editable.
  bool IsUserEditable(int32_t row, int32_t column) const;

  // --- focus and selection -----------------------------------------------
  // The focus row is GetCursorRow's.
  int32_t FocusColumn() const { return focus_column_; }
  // Moves the focus, raising a row or column below the fixed area into it; -1 stays -1.
  void SetFocusCell(int32_t row, int32_t column);
  void RemoveFocus() { SetFocusCell(-1, -1); }
  void ClearSelection();

  // --- settings and lists --------------------------------------------------
  GridSettings& settings() { return table_.settings; }
  const GridSettings& settings() const { return table_.settings; }
  const LogFont& default_font() const { return table_.default_font; }
  std::vector<ColumnType>& column_types() { return table_.column_types; }
  const std::vector<ColumnType>& column_types() const { return table_.column_types; }
  // Ranges added here mark nothing; AddMergedRange marks its cells.
  std::vector<MergedRange>& merged_ranges() { return table_.merged_ranges; }
  const std::vector<MergedRange>& merged_ranges() const { return table_.merged_ranges; }
  // Appends a merged range and marks its master and covered cells.
  void AddMergedRange(const MergedRange& range);
  std::vector<GridRule>& row_formulas() { return table_.row_formulas; }
  const std::vector<GridRule>& row_formulas() const { return table_.row_formulas; }
  std::vector<GridRule>& column_totals() { return table_.column_totals; }
  const std::vector<GridRule>& column_totals() const { return table_.column_totals; }
  PrintSettings& print_settings() { return table_.print; }
  const PrintSettings& print_settings() const { return table_.print; }
  // The type code of a column, 0 when it has none; a column listed more than
  // once takes its first entry.
  int32_t ColumnTypeOf(int32_t column) const { return table_.ColumnTypeOf(column); }

  // Called after every edit of a cell the user made through the grid
  // (SetCellTextAsEdited), once the model holds it.
  void SetEditObserver(std::function<void()> observer) { edit_observer_ = std::move(observer); }

  // Called after every change that needs a repaint.
  void SetObserver(std::function<void()> observer) { observer_ = std::move(observer); }
  void NotifyChanged() const {
    if (observer_) observer_();
  }

 private:
  // Every change to the cells or the height of `row` goes through here, and
  // every change to where rows from `row` on stand through RowsChangedFrom,
  // so that a save encodes again only those rows.
  void RowChanged(int32_t row) { records_.RowChanged(row); }
  void RowsChangedFrom(int32_t row) { records_.RowsChangedFrom(row); }
  // What a save does before it writes: no selection, no focus, the rows
  // changed since the last save encoded again. The whole file.
  std::shared_ptr<const TableRecords::Image> EncodeForSave();
  // Clamps a rectangle by the grid's rules; false when nothing of it is valid.
  bool ClampRectangle(int32_t start_row, int32_t start_column, std::optional<int32_t>& end_row,
                      std::optional<int32_t>& end_column) const;

  Table table_;
  int32_t focus_row_ = -1;
  int32_t focus_column_ = -1;
  std::function<void()> observer_;
  std::function<void()> edit_observer_;
  bool may_have_selection_ = false;  // false: no cell carries the selected bit
  // The file as of the last save, kept encoded row by row.
  TableRecords records_;
};

// The table file's codec over a grid: the grid lends its table to the writer,
// and adopts the table the reader gives unless the reader refused the file.
std::string EncodeTableFile(const GridModel& grid);
TableLoadResult DecodeTableFile(std::string_view data, GridModel& grid);
TableLoadResult LoadTableFile(GridModel& grid, const Text& path);
