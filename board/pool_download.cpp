#include "board/pool_download.h"

#include <cstdio>
#include <string>

#include "platform/encoding.h"
#include "platform/fetch.h"
#include "script/json_document.h"

const char kGetLocalTimeSource[] =
    "function getLocalTime(a) {\r\n return new Date(parseInt(a)*1000).toLocaleString()\r\n }\r\n ";

namespace {

constexpr int32_t kJsonArray = 5;  // TypeOf of an array

void WriteRows(const Board& board, JsonDocument& document, int32_t count) {
  GridModel& table = *board.table;
  auto render_time = [&](const Text& seconds) {
    return board.script_engine ? board.script_engine->Run("getLocalTime", CallArg::Of(seconds)) : Text();
  };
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

    table.InsertRow();
    table.SetCellData(i, 0, kDataText, i);
    table.SetCellData(i, 1, kDataText, code);
    table.SetCellData(i, 2, kDataText, days);
    table.SetCellData(i, 3, kDataText, name);
    table.SetCellData(i, 4, kDataText, theme);
    table.SetCellData(i, 5, kDataText, first_time);
    table.SetCellData(i, 6, kDataText, last_time);
    table.SetCellData(i, 7, kDataText, reason);
    table.SaveToFile(board.table_path);
  }
}

std::string WithStatus(const std::string& reason, int http_status) {
  if (http_status == 0 || http_status == 200) return reason;
  return reason + " (HTTP status " + std::to_string(http_status) + ")";
}

// Why a download that wrote no rows failed; empty when the pool is simply empty.
std::string FailureReason(const FetchOutcome& fetched, const Bytes& converted, bool parsed, JsonDocument& document) {
  if (fetched.body.empty()) {
    if (!fetched.error.empty()) return fetched.error;
    return "the reply's body is empty (HTTP status " + std::to_string(fetched.http_status) + ")";
  }
  if (converted.empty()) return WithStatus("the reply could not be converted from UTF-8 to GBK", fetched.http_status);
  if (!parsed) return WithStatus("the reply is not JSON", fetched.http_status);
  if (document.TypeOf("data") != kJsonArray) {
    return WithStatus("the reply has no \"data\" array", fetched.http_status);
  }
  return {};
}

}  // namespace

void OnFetchClicked(const Board& board) {
  JsonDocument document;
  if (board.script_engine) board.script_engine->ExecuteStatement(kGetLocalTimeSource);
  FetchOutcome fetched = FetchUrlOutcome(board.pool_url);
  // One character GBK cannot hold (an emoji in a reason) must not lose the
  // whole day's pool: it becomes "?", while malformed UTF-8 still fails.
  Bytes converted = ConvertUtf8Replacing(fetched.body, "GBK", '?');
  bool parsed = document.Parse(BytesToText(converted));
  int32_t count = document.GetArrayCount("data");
  // The window shows nothing of a failed download; a trader who started the
  // board from a terminal learns why from one line there.
  if (count <= 0) {
    std::string reason = FailureReason(fetched, converted, parsed, document);
    if (!reason.empty()) std::fprintf(stderr, "limitup-board: the pool download failed: %s\n", reason.c_str());
  }
  WriteRows(board, document, count);
}

void OnOpenClicked(const Board& board) { board.table->LoadFromFile(board.table_path); }
