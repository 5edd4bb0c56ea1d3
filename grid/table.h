// The table as a plain value: grid-wide settings, the cells row by row, row and
// column sizes and the lists the file keeps, with the grid's own rules for its
// shape. The grid model adopts one the table file gives and lends its own to
// the file's writer, so neither the file nor the model needs the other.
//
// Only cells that differ from the blank cell of their place are stored: a
// blank cell (no text, the default font, format and colours) costs nothing, so
// that a table's memory follows what it holds, not its rows times its columns.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <optional>
#include <vector>

#include "grid/grid_types.h"
#include "grid/row_cell_arena.h"

// The stored cells of one row, by column.
using CellMap = std::pmr::map<int32_t, Cell>;

// The cells of one row that are stored, by column, in memory the row owns.
struct TableRow {
  // `expected_cells`: how many cells the row is likely to store.
  explicit TableRow(size_t expected_cells) : arena(expected_cells), cells(&arena) {}
  TableRow(const TableRow& other) : arena(other.cells.size()), cells(other.cells, &arena) {}
  TableRow& operator=(const TableRow&) = delete;

  RowCellArena arena;  // declared first: it outlives the cells
  CellMap cells;
};

class Table {
 public:
  GridSettings settings;
  LogFont default_font;
  std::vector<int32_t> row_heights;
  std::vector<int32_t> column_widths;
  int32_t fixed_rows = 0;
  int32_t fixed_columns = 0;
  std::vector<ColumnType> column_types;
  std::vector<MergedRange> merged_ranges;
  std::vector<GridRule> row_formulas;
  std::vector<GridRule> column_totals;
  PrintSettings print;

  int32_t RowCount() const { return static_cast<int32_t>(rows_.size()); }
  int32_t ColumnCount() const { return static_cast<int32_t>(column_widths.size()); }
  bool CellExists(int32_t row, int32_t column) const {
    return row >= 0 && column >= 0 && row < RowCount() && column < ColumnCount();
  }
  bool IsFixed(int32_t row, int32_t column) const { return row < fixed_rows || column < fixed_columns; }

  // --- cells (of existing places only) ----------------------------------------
  // The cell at (row, column): the stored one, or the blank cell of its place.
  const Cell& CellAt(int32_t row, int32_t column) const;
  // The cell at (row, column), stored from now on (a blank one becomes a copy
  // of its place's blank cell). The reference stays valid until the cell's
  // row or column is removed.
  Cell& MutableCellAt(int32_t row, int32_t column);
  // What a cell at (row, column) that holds nothing of its own is: the default
  // font, format and colours (where the last row banding coloured the blank
  // cells, its colour), the fixed state bit in a fixed row or column, and
  // the merged bit where a merged range marked it.
  const Cell& BlankCell(int32_t row, int32_t column) const;
  // The stored cells of a row, by column; null when it has none.
  const CellMap* StoredCells(int32_t row) const;
  CellMap* MutableStoredCells(int32_t row);
  // Whether any blank cell of the row carries the merged mark, or lies where banding coloured it.
  bool HasMarkedBlanks(int32_t row) const;
  bool BandingColours(int32_t row) const;
  // Gives the cell the merged state bit, a blank one without storing it.
  void MarkMerged(int32_t row, int32_t column);

  // --- shape --------------------------------------------------------------------
  // A cell for (row, column) as the grid makes one: the default font, the
  // format of the cell above (`format_above`), the fixed bit in a fixed row or column.
  Cell NewCell(int32_t row, int32_t column, uint32_t format_above) const;
  // Counts below 0 are ignored. Growing adds new cells; the fixed counts grow the row or column
  // count when they exceed it and set the fixed bits anew, which also takes
  // the focus bit off every fixed cell.
  void SetRowCount(int32_t count);
  void SetColumnCount(int32_t count);
  void SetFixedRowCount(int32_t count);
  void SetFixedColumnCount(int32_t count);
  // Inserts a row of new cells at `at` (from the fixed row count to
  // RowCount()), `height` high, with `heading` in column 0: each takes the
  // format of the cell above it, and is fixed in a fixed column. The rows from
  // `at` on move down. When row banding is on, its two colours are then given
  // again to every cell outside the fixed rows and columns, alternately by
  // rows or by columns as the settings say.
  void InsertRow(int32_t at, int32_t height, const Text& heading);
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
  // A row's stored part, copied with the table; null while the row holds only blank cells.
  class RowSlot {
   public:
    RowSlot() = default;
    RowSlot(const RowSlot& other) : row_(other.row_ ? std::make_unique<TableRow>(*other.row_) : nullptr) {}
    RowSlot& operator=(const RowSlot& other) {
      if (this != &other) row_ = other.row_ ? std::make_unique<TableRow>(*other.row_) : nullptr;
      return *this;
    }
    RowSlot(RowSlot&&) noexcept = default;
    RowSlot& operator=(RowSlot&&) noexcept = default;
    const TableRow* get() const { return row_.get(); }
    TableRow* get() { return row_.get(); }
    TableRow& Make(size_t expected_cells = 1) {
      if (!row_) row_ = std::make_unique<TableRow>(expected_cells);
      return *row_;
    }

   private:
    std::unique_ptr<TableRow> row_;
  };

  // Where the last banding coloured the blank cells: rows [top, bottom) and
  // columns [left, right), with its direction and colours.
  struct BandedArea {
    int32_t top, left, bottom, right;
    bool by_rows;
    uint32_t odd, even;
  };

  const ColumnType* FindColumnType(int32_t column) const;
  void RefreshFixedBits();
  void ApplyBanding();
  // Stores every blank cell that banding coloured, so that rows can move.
  void StoreBandedBlanks();
  // The blank cells of every kind, made again when the default font changed.
  const Cell& Blank(bool fixed, bool merged, int band) const;
  // Words of merged marks a row takes, and whether the blank cell at (row, column) is marked.
  size_t MarkWords() const { return (static_cast<size_t>(ColumnCount()) + 63) / 64; }
  bool Marked(int32_t row, int32_t column) const;

  std::vector<RowSlot> rows_;
  // The merged marks of blank cells (the state bit a merged range gives the
  // cells it covers), a bit a cell, MarkWords() words a row; empty while no
  // blank cell is marked. A stored cell keeps the bit in its own state.
  std::vector<uint64_t> merged_marks_;
  std::optional<BandedArea> banded_;
  // Blank cells by kind: fixed, merged, and banding's colour (none, odd, even).
  mutable std::array<Cell, 12> blanks_;
  mutable std::optional<LogFont> blanks_font_;
};

// A number column keeps its texts as numbers rounded to the column's decimals;
// nullopt for a text that is no number.
std::optional<Text> NumberColumnText(const Text& text, int32_t decimals);

// Whether a table of `rows` x `columns` is one the board can hold: at most
// kMaxCells cells (table_format.h), so that a table whose every cell has a
// record of its own (as fixed and merged cells do) still has a file the
// reader takes, and sizes that fit in such a file. The grid never grows past
// it, and the reader refuses a file that declares more.
bool TableFitsFile(int64_t rows, int64_t columns);
