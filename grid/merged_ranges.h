// What a grid's merged ranges do to its cells, in time linear in the cells
// plus the ranges (times the shorter side of the grid for the hand-over), so
// that a file of many ranges over a large grid cannot stall a load or a repaint.
#pragma once

#include "grid/table.h"

// Gives every range's master cell merge master 1 and every other cell a range
// covers the merged state bit; parts of a range outside the grid are ignored.
void MarkMergedRanges(Table& grid);

// Gives each range's master font, colours, format, picture inset and masked
// flag to every cell of its range. The attributes handed on are those the
// masters held before the call; where ranges overlap, the later range in the
// list wins. A range whose master cell does not exist hands nothing on.
void ApplyMergedRanges(Table& grid);
