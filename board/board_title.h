// What the window's title tells the trader: the program's name, what the table
// on screen shows (a download's stocks and when they came, or the table file
// and when it was last saved), how the last download went, and whether one is
// waiting for its reply.
#pragma once

#include <cstdint>
#include <string>

#include "base/types.h"

struct TableOrigin {
  enum class Kind { kNothing, kDownload, kFile };
  Kind kind = Kind::kNothing;
  int32_t stocks = 0;  // of a download
  int64_t at = 0;      // Unix seconds: when downloaded, or when the file was last saved
  Text file;           // GBK, of a file
};

struct BoardTitleState {
  TableOrigin shown;
  // How the latest download that wrote no rows ended, and when; kNone once
  // rows were written or a file opened since.
  enum class Outcome { kNone, kFailed, kEmptyPool };
  Outcome last_outcome = Outcome::kNone;
  int64_t last_outcome_at = 0;
  int downloads_waiting = 0;  // nested ones each count
};

// The title (UTF-8) for `state` at `now` (Unix seconds): "涨停板", then what
// the table shows. Times are local; a time of another day than `now`'s comes
// with its date. The title never holds "通达信", which would make the board's
// own window look like the trading terminal's.
std::string BoardTitle(const BoardTitleState& state, int64_t now);
