#include "board/pool_download.h"

#include "board/pool_reply.h"
#include "platform/fetch.h"
#include "script/json_document.h"

void OnFetchClicked(const Board& board) {
  JsonDocument document;
  if (board.script_engine) board.script_engine->ExecuteStatement(kGetLocalTimeSource);
  document.Parse(PoolReplyText(FetchUrl(board.pool_url)));
  std::shared_ptr<GridModel> table = board.table.lock();
  if (!table) return;  // the window was closed while the pool was being fetched
  int32_t count = document.GetArrayCount("data");
  for (int32_t i = 1; i <= count; ++i) {
    WriteStockRow(document, i, *table, board.script_engine);
    table->SaveToFile(board.table_path);
  }
}

void OnOpenClicked(const Board& board) {
  if (std::shared_ptr<GridModel> table = board.table.lock()) table->LoadFromFile(board.table_path);
}
