// What the download makes of the pool service's reply: the reply text from the
// body, and one table row from one stock of the parsed reply.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "grid/grid_model.h"
#include "platform/types.h"
#include "script/json_document.h"
#include "script/script_engine.h"

// The script functions that render the reply's Unix seconds as local time:
// getLocalTime(seconds) gives "2026/12/21 09:25:00" in the user's time zone,
// the same on every engine, or the empty text for a text that holds no
// instant; getLocalTimes(list) renders a list of them joined by line feeds
// in one call, each as getLocalTime renders it.
extern const char kGetLocalTimeSource[];

// The body, without a UTF-8 byte-order mark at its start, converted from
// UTF-8 to GBK, up to its first zero byte. A character
// GBK cannot hold becomes "?"; malformed UTF-8 gives the empty text.
Text PoolReplyText(std::string_view body);

// The seven values of one stock as its row shows them.
struct StockValues {
  Text name, code, reason, first_time, last_time, days, theme;
};

// Stocks 0 to `count` - 1 of the reply's "data": the seven reads of each, the
// code cut to six bytes, the two times rendered by "getLocalTime" of
// `script_engine` (empty without one) in a few calls for all of them.
std::vector<StockValues> ReadStocks(JsonDocument& document, int32_t count, ScriptEngine* script_engine);

// What "getLocalTime" of `script_engine` gives for each of `seconds`, each as
// one "Run" of it gives it, through as few calls as the texts allow.
std::vector<Text> RenderLocalTimes(ScriptEngine& script_engine, const std::vector<Text>& seconds);

// Appends one row to `table` and writes `stock` into row `row`: the eight
// cells, column 0 to 7.
void WriteStockRow(const StockValues& stock, int32_t row, GridModel& table);
