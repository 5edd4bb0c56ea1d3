#include "board/pool_reply.h"

#include <string>

#include "platform/encoding.h"
#include "platform/gbk_text.h"

const char kGetLocalTimeSource[] =
    "function getLocalTime(a) {\r\n return new Date(parseInt(a)*1000).toLocaleString()\r\n }\r\n ";

Text PoolReplyText(std::string_view body) {
  // A UTF-8 byte-order mark is no character of the JSON text.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (body.substr(0, kByteOrderMark.size()) == kByteOrderMark) body.remove_prefix(kByteOrderMark.size());
  // One character GBK cannot hold (an emoji in a reason) must not lose the
  // whole day's pool: it becomes "?", while malformed UTF-8 still fails.
  return BytesToText(ConvertUtf8Replacing(body, "GBK", '?'));
}

void WriteStockRow(JsonDocument& document, int32_t row, GridModel& table, ScriptEngine* script_engine) {
  auto render_time = [&](const Text& seconds) {
    return script_engine ? script_engine->Run("getLocalTime", CallArg::Of(seconds)) : Text();
  };
  const Text element = "data[" + std::to_string(row - 1);
  Text name = document.GetText(element + "].stock_chi_name");
  Text code = document.GetText(element + "].symbol");
  Text reason = document.GetText(element + "].surge_reason.stock_reason");
  Text first_time = render_time(document.GetText(element + "].first_limit_up"));
  Text last_time = render_time(document.GetText(element + "].last_limit_up"));
  Text days = document.GetText(element + "].limit_up_days");
  Text theme = document.GetText(element + "].surge_reason.related_plates[0].plate_name");
  code.resize(GbkCutLength(code, 6));  // never half a character, whatever the reply holds

  table.InsertRow();
  table.SetCellData(row, 0, kDataText, row);
  table.SetCellData(row, 1, kDataText, code);
  table.SetCellData(row, 2, kDataText, days);
  table.SetCellData(row, 3, kDataText, name);
  table.SetCellData(row, 4, kDataText, theme);
  table.SetCellData(row, 5, kDataText, first_time);
  table.SetCellData(row, 6, kDataText, last_time);
  table.SetCellData(row, 7, kDataText, reason);
}
