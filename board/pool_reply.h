// What the download makes of the pool service's reply: the reply text from the
// body, and one table row from one stock of the parsed reply.
#pragma once

#include <cstdint>
#include <string_view>

#include "grid/grid_model.h"
#include "platform/types.h"
#include "script/json_document.h"
#include "script/script_engine.h"

// The script function that renders the reply's Unix seconds as local time.
extern const char kGetLocalTimeSource[];

// The body, without a UTF-8 byte-order mark at its start, converted from
// UTF-8 to GBK, up to its first zero byte. A character
// GBK cannot hold becomes "?"; malformed UTF-8 gives the empty text.
Text PoolReplyText(std::string_view body);

// Appends one row to `table` and writes stock `row` - 1 of the reply's "data"
// into row `row`: the seven reads, the two times rendered by "getLocalTime" of
// `script_engine` (empty without one), and the eight cells, column 0 to 7.
void WriteStockRow(JsonDocument& document, int32_t row, GridModel& table, ScriptEngine* script_engine);
