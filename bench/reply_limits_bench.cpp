// The pool replies at the JSON grammar's size limits, and one step over each,
// read as the download reads them: a new document and its Parse, then the
// count of "data", then every stock written into the board's table, each row
// followed by a queued save of the table file. Prints each one's time and the
// memory the process holds with the document alive, against a 200-stock reply
// read the same way in the same run; target: every reply within a few
// seconds and a few hundred MB, every refused one at once.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/board_table.h"
#include "bench/process_memory.h"
#include "bench/script_bench_main.h"
#include "board/pool_reply.h"
#include "platform/encoding.h"
#include "platform/file_save_queue.h"
#include "script/json_document.h"
#include "script/script_engine.h"
#include "tests/support/large_replies.h"
#include "tests/support/pool_json.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Reading {
  double parse_ms, fill_ms;
  double mb;  // resident with the document alive, above what the process held before
  bool parsed;
  int stocks;
};

Reading Read(const std::string& json, const std::string& table_path) {
  const Text reply = Utf8ToGbk(json);
  const size_t before = ResidentBytes();
  const Clock::time_point start = Clock::now();
  JsonDocument document;
  const bool parsed = document.Parse(reply);
  const int stocks = document.GetArrayCount("data");
  const Clock::time_point read = Clock::now();
  ScriptEngine times;
  const bool times_defined = times.ExecuteStatement(kGetLocalTimeSource);
  std::shared_ptr<GridModel> table = MakeBoardTable();
  WriteTableHeader(*table);
  {
    FileSaveQueue saves;
    const std::vector<StockValues> values = ReadStocks(document, stocks, &times, times_defined);
    for (int32_t i = 1; i <= stocks; ++i) {
      WriteStockRow(values[i - 1], i, *table);
      table->QueueSaveToFile(table_path, saves);
    }
  }
  const Clock::time_point filled = Clock::now();
  const double mb = (static_cast<double>(ResidentBytes()) - static_cast<double>(before)) / (1 << 20);
  return {std::chrono::duration<double, std::milli>(read - start).count(),
          std::chrono::duration<double, std::milli>(filled - read).count(), mb, parsed, stocks};
}

}  // namespace

int RunBench() {
  const std::string table_path = (std::filesystem::temp_directory_path() / "limitup-reply-limits-table").string();
  Read(PoolJson(200), table_path);  // warms up
  const Reading anchor = Read(PoolJson(200), table_path);
  std::printf("anchor, a 200-stock reply: Parse %.1f ms, the rows %.1f ms, %+.1f MB\n", anchor.parse_ms, anchor.fill_ms,
              anchor.mb);
  bool as_expected = true;
  for (const LargeReply& reply : LargeReplies()) {
    const Reading r = Read(reply.json, table_path);
    std::printf("%s (%zu bytes): %s, Parse %.1f ms (%.0f x the anchor's), %d rows %.1f ms, %+.1f MB\n",
                reply.name.c_str(), reply.json.size(), r.parsed ? "read" : "refused", r.parse_ms,
                r.parse_ms / anchor.parse_ms, r.stocks, r.fill_ms, r.mb);
    as_expected = as_expected && r.parsed == reply.within_limits();
  }
  std::filesystem::remove(table_path);
  std::printf("target: each reply read and written within a few seconds and a few hundred MB, each one over refused\n");
  return as_expected ? 0 : 1;
}
