// The board's table as a download leaves it, for tests of the table file.
#pragma once

#include <memory>

#include "grid/grid_model.h"

// The table after the board's first download of `stocks` rows.
std::shared_ptr<GridModel> DownloadedTable(int stocks);
