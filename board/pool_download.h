// The two buttons: downloading the day's limit-up pool into the table, saving
// the table file after every row, and reopening the saved table file.
#pragma once

#include "board/board.h"

// The script function that renders the reply's Unix seconds as local time.
extern const char kGetLocalTimeSource[];

void OnFetchClicked(const Board& board);
void OnOpenClicked(const Board& board);
