// The table of the main window as its stored description makes it, and the
// window-created handler's calls on it (header texts, widths, read-only
// cells, centring). No widgets here, so tests and tools can build the same table.
#pragma once

#include <memory>

#include "grid/grid_model.h"

// 5 rows and 8 columns, one fixed row and column, with the board's colours and sizes.
std::shared_ptr<GridModel> MakeBoardTable();
// The window-created handler's table calls, in their order.
void WriteTableHeader(GridModel& table);
