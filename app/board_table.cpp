/*
 * Builds the grid model with its colours and sizes, then writes its header row, widths and
 * read-only cells. Each window makes the model while it is constructed and writes the header from
 * Load.
 */
#include "app/board_table.h"

#include "board/table_columns.h"
#include "platform/encoding.h"

std::shared_ptr<GridModel> MakeBoardTable() {
  auto model = std::make_shared<GridModel>();
  GridSettings& s = model->settings();
  s.default_row_height = 24;
  s.default_column_width = 60;
  s.grid_lines = 3;
  s.grid_line_colour = 0xC0C0C0;
  s.grid_line_width = 0;
  s.cell_background = 0xFF8080;
  s.cell_text_colour = 0x000000;
  s.fixed_background = kDefaultColour;
  s.focus_frame_colour = 0x000000;
  s.editable = true;
  s.selection = false;
  s.whole_row_selection = false;
  s.row_resizing = s.column_resizing = true;
  s.show_zero = true;
  s.border = 4;
  model->SetRowCount(5);
  model->SetColumnCount(kColumnCount);
  model->SetFixedRowCount(1);
  model->SetFixedColumnCount(1);
  return model;
}

void WriteTableHeader(GridModel& t) {
  // Runs to the last row present at the call: with the 5 starting rows, rows 0 to 4 of columns 2
  // and 3.
  t.SetReadOnly(0, 2, t.RowCount() - 1, 3, true);
  for (int32_t c = 0; c < kColumnCount; ++c) t.SetCellData(0, c, kDataText, Gbk(kColumnHeaders[c]));
  // One width per column, in header order; a column added without one would get 0.
  const int32_t widths[kColumnCount] = {60, 70, 50, 70, 80, 150, 150, 2000};
  for (int32_t c = 0; c < kColumnCount; ++c) t.SetColumnWidth(c, widths[c]);
  t.SetAlignment(0, 0, 150, 3, 2);
}
