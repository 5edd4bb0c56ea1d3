// The two buttons: downloading the day's limit-up pool into the table, saving
// the table file after every row, and reopening the saved table file; and the
// save after the user's edit of a cell.
#pragma once

#include "board/board.h"

void OnFetchClicked(const Board& board);
void OnOpenClicked(const Board& board);
// Saves the table after an edit the user committed in the grid, as a
// download's saves are, and tells of a failed save as a click does.
void OnTableEdited(const Board& board);
