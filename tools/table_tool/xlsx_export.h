// The table as a spreadsheet workbook (xlsx) for people who open it in Excel,
// WPS or LibreOffice: every cell a text cell, exactly as the table holds it.
#pragma once

#include <string>

#include "grid/grid_model.h"
#include "platform/status.h"

// Writes `grid` to `path` (UTF-8) as one sheet named 涨停原因: each non-empty
// cell a string cell with the cell's text in UTF-8 (never a number or a
// formula), the fixed rows bold and frozen, the column widths the grid's
// pixel widths. The file at `path` is replaced whole or not at all. A failure
// (nothing written) names the operation "export" and `path`, its reason in
// English; a build without an xlsx writer always answers that it has none.
Status ExportXlsx(const GridModel& grid, const std::string& path);
