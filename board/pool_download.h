// The two buttons: downloading the day's limit-up pool into the table, saving
// the table file after every row, and reopening the saved table file.
#pragma once

#include "board/board.h"

void OnFetchClicked(const Board& board);
void OnOpenClicked(const Board& board);
