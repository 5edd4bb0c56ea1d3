// What the download makes of the pool service's reply: the reply text from the
// body, and one table row from one stock of the parsed reply.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/types.h"
#include "grid/grid_model.h"
#include "platform/script_time_zone.h"
#include "platform/status.h"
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
// The UTF-16 of PoolReplyText(body), converted in one pass where it can be;
// `*conversion`, when given, says whether malformed UTF-8 failed it (kBadData).
std::u16string PoolReplyUtf16(std::string_view body, Status* conversion = nullptr);

// The seven values of one stock as its row shows them.
struct StockValues {
  Text name, code, reason, first_time, last_time, days, theme;
};

// Stocks 0 to `count` - 1 of the reply's "data": the seven reads of each, the
// code cut to six bytes, the two times rendered as "getLocalTime" of
// `script_engine` renders them (empty without one), as RenderLocalTimes does.
std::vector<StockValues> ReadStocks(JsonDocument& document, int32_t count, ScriptEngine* script_engine,
                                    bool functions_defined = false);

// What "getLocalTime" of `script_engine` gives for each of `seconds`, each as
// one "Run" of it gives it. With `functions_defined` (kGetLocalTimeSource ran
// in the engine) a text of whole decimal seconds in a year of four digits is
// worked out here, as the function works it out, in the time zone read once
// for all of them; the other texts go to the engine in as few calls as they
// allow.
std::vector<Text> RenderLocalTimes(ScriptEngine& script_engine, const std::vector<Text>& seconds,
                                   bool functions_defined = false);

// getLocalTime's text for `seconds` as its script works it out in `zone`,
// where that is known without the engine: a text without a number, and whole
// decimal seconds (no sign but a minus, no leading zero, nothing after the
// digits) in a year of four digits. Nothing for any other text.
std::optional<Text> LocalTimeText(const Text& seconds, const ScriptTimeZone& zone);

// Appends one row to `table` and writes `stock` into row `row`: the eight
// cells, column 0 to 7, its texts moved into them.
void WriteStockRow(StockValues stock, int32_t row, GridModel& table);
