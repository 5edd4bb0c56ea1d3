#include "board/pool_download.h"

#include "platform/encoding.h"
#include "platform/fetch.h"
#include "script/json_document.h"

const char kGetLocalTimeSource[] =
    "function getLocalTime(a) {\r\n return new Date(parseInt(a)*1000).toLocaleString()\r\n }\r\n ";

namespace {

void WriteRows(const Board& board, JsonDocument& document) {
  std::shared_ptr<GridModel> table = board.table.lock();
  if (!table) return;  // the window was closed while the pool was being fetched
  auto render_time = [&](const Text& seconds) {
    return board.script_engine ? board.script_engine->Run("getLocalTime", CallArg::Of(seconds)) : Text();
  };
  int32_t count = document.GetArrayCount("data");
  for (int32_t i = 1; i <= count; ++i) {
    const Text element = "data[" + std::to_string(i - 1);
    Text name = document.GetText(element + "].stock_chi_name");
    Text code = document.GetText(element + "].symbol");
    Text reason = document.GetText(element + "].surge_reason.stock_reason");
    Text first_time = render_time(document.GetText(element + "].first_limit_up"));
    Text last_time = render_time(document.GetText(element + "].last_limit_up"));
    Text days = document.GetText(element + "].limit_up_days");
    Text theme = document.GetText(element + "].surge_reason.related_plates[0].plate_name");
    if (code.size() > 6) code.resize(6);

    table->InsertRow();
    table->SetCellData(i, 0, kDataText, i);
    table->SetCellData(i, 1, kDataText, code);
    table->SetCellData(i, 2, kDataText, days);
    table->SetCellData(i, 3, kDataText, name);
    table->SetCellData(i, 4, kDataText, theme);
    table->SetCellData(i, 5, kDataText, first_time);
    table->SetCellData(i, 6, kDataText, last_time);
    table->SetCellData(i, 7, kDataText, reason);
    table->SaveToFile(board.table_path);
  }
}

}  // namespace

void OnFetchClicked(const Board& board) {
  JsonDocument document;
  if (board.script_engine) board.script_engine->ExecuteStatement(kGetLocalTimeSource);
  Bytes body = FetchUrl(board.pool_url);
  // One character GBK cannot hold (an emoji in a reason) must not lose the
  // whole day's pool: it becomes "?", while malformed UTF-8 still fails.
  Text reply = BytesToText(ConvertUtf8Replacing(body, "GBK", '?'));
  document.Parse(reply);
  WriteRows(board, document);
}

void OnOpenClicked(const Board& board) {
  if (std::shared_ptr<GridModel> table = board.table.lock()) table->LoadFromFile(board.table_path);
}
