// What limitup-table prints about a table file: a summary of its header and
// settings, the cells as tab-separated lines, or the cells as CSV, all UTF-8.
#pragma once

#include <string>

#include "grid/grid_model.h"

std::string InfoReport(const TableFileSummary& summary, const GridModel& grid);
std::string DumpReport(const GridModel& grid);
// RFC 4180 CSV with a UTF-8 byte-order mark and CR LF line ends. A cell that
// starts with "=", "+", "-", "@", a tab or a CR is written with an apostrophe
// in front, so that a spreadsheet does not run it as a formula.
std::string CsvReport(const GridModel& grid);
