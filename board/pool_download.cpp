#include "board/pool_download.h"

#include <cstdio>
#include <string>
#include <vector>

#include "board/pool_reply.h"
#include "platform/data_folder.h"
#include "platform/desktop.h"
#include "platform/encoding.h"
#include "platform/fetch.h"
#include "script/json_document.h"

namespace {

constexpr int32_t kJsonArray = 5;  // TypeOf of an array

std::string WithStatus(const std::string& reason, int http_status) {
  if (http_status == 0 || http_status == 200) return reason;
  return reason + " (HTTP status " + std::to_string(http_status) + ")";
}

// Why a download that wrote no rows failed; empty when the pool is simply empty.
std::string FailureReason(const FetchOutcome& fetched, const Text& reply, bool parsed, JsonDocument& document) {
  if (fetched.body.empty()) {
    if (!fetched.status.ok()) return fetched.status.reason();
    return "the reply's body is empty (HTTP status " + std::to_string(fetched.http_status) + ")";
  }
  if (reply.empty()) return WithStatus("the reply could not be converted from UTF-8 to GBK", fetched.http_status);
  if (!parsed) return WithStatus("the reply is not JSON", fetched.http_status);
  if (document.TypeOf("data") != kJsonArray) {
    return WithStatus("the reply has no \"data\" array", fetched.http_status);
  }
  return {};
}

// The download up to the destruction of its document; the saves it queued may
// still be written.
void DownloadPool(const Board& board) {
  JsonDocument document;
  if (board.script_engine) board.script_engine->ExecuteStatement(kGetLocalTimeSource);
  // The parse's new engine and its helper library are made ready while the
  // reply is on its way.
  FetchOutcome fetched = board.services.fetch(board.pool_url, FetchOptions::FromEnvironment(),
                                              [&document] { document.PrepareNextParse(); });
  Text reply = PoolReplyText(fetched.body);
  bool parsed = document.Parse(reply);
  int32_t count = document.GetArrayCount("data");
  // The window shows nothing of a failed download; a trader who started the
  // board from a terminal learns why from one line there.
  if (count <= 0) {
    std::string reason = FailureReason(fetched, reply, parsed, document);
    if (!reason.empty()) std::fprintf(stderr, "limitup-board: the pool download failed: %s\n", reason.c_str());
  }
  // A table kept in the user's data folder makes the folder on its first save.
  if (count > 0 && !board.table_folder.empty()) MakeFolders(board.table_folder);
  const std::vector<StockValues> stocks = ReadStocks(document, count, board.script_engine);
  for (int32_t i = 1; i <= count; ++i) {
    WriteStockRow(stocks[i - 1], i, *board.table);
    // Written while the next row is read, in order, each save whole and atomic.
    board.table->QueueSaveToFile(board.table_path, *board.table_saves);
  }
}

// A table that is not kept must not pass for kept: on Windows nobody sees
// stderr, so one box per click names the file and the first failure's reason.
void ReportFailedSaves(const SaveReport& saves, const BoardServices& services) {
  if (saves) return;
  const Status& first = saves.failures.front().status;
  int failed = 0;
  for (const FailedSave& failure : saves.failures) failed += failure.saves;
  std::fprintf(stderr, "limitup-board: the table file could not be saved (%d of the click's saves failed): %s: %s\n",
               failed, first.subject().c_str(), first.reason().c_str());
  std::string text = "表格没有保存到文件：\n" + first.subject() + "\n原因：" + first.reason();
  if (failed > 1) text += "\n（这次点击有 " + std::to_string(failed) + " 次保存失败）";
  services.show_message_box(Gbk(text), Gbk("信息："), MessageBoxIcon::kNone);
}

}  // namespace

void OnFetchClicked(const Board& board) {
  DownloadPool(board);
  // The table file holds every row before the click returns.
  ReportFailedSaves(board.table_saves->Finish(), board.services);
}

void OnOpenClicked(const Board& board) {
  bool before_first_save = !board.fallback_table_path.empty() && !PathExists(board.table_path);
  // As with a failed download, the window shows nothing; a trader who started
  // the board from a terminal learns why from one line there.
  TableLoadResult loaded = board.table->LoadFromFile(before_first_save ? board.fallback_table_path : board.table_path);
  if (!loaded) {
    std::fprintf(stderr, "limitup-board: the table file could not be read: %s\n", loaded.status.ToString().c_str());
  }
}
