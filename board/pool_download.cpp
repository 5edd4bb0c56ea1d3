#include "board/pool_download.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/click_report.h"
#include "board/pool_reply.h"
#include "board/table_history.h"
#include "platform/data_folder.h"
#include "platform/encoding.h"
#include "platform/fetch.h"
#include "platform/local_time.h"
#include "script/json_document.h"

namespace {

using Clock = std::chrono::steady_clock;

// The rows a fresh window's table has: the header and four empty rows.
constexpr int32_t kFreshRows = 5;

std::string WithStatus(const std::string& reason, int http_status) {
  if (http_status == 0 || http_status == 200) return reason;
  return reason + " (HTTP status " + std::to_string(http_status) + ")";
}

// host or host:port of `url` (UTF-8).
std::string HostOf(const std::string& url) {
  size_t start = url.find("://");
  start = start == std::string::npos ? 0 : start + 3;
  return url.substr(start, url.find('/', start) - start);
}

// Why a download that wrote no rows failed, from what each step found;
// nothing when the pool is simply empty.
std::optional<PoolFailure> Failure(const Board& board, const FetchOutcome& fetched, const Status& conversion,
                                   bool parsed, JsonDocument& document) {
  const std::string url = GbkToUtf8(board.pool_url);
  auto failure = [&](PoolFailure::Kind kind, const std::string& reason) {
    return PoolFailure{kind, Status::Failure(Status::Code::kBadData, reason, "fetch", url), fetched.http_status,
                       HostOf(url)};
  };
  if (fetched.body.empty()) {
    if (!fetched.status.ok()) return PoolFailure{PoolFailure::Kind::kFetch, fetched.status, 0, HostOf(url)};
    return failure(PoolFailure::Kind::kEmptyBody,
                   "the reply's body is empty (HTTP status " + std::to_string(fetched.http_status) + ")");
  }
  if (!conversion.ok()) {
    return failure(PoolFailure::Kind::kNotUtf8, WithStatus(conversion.reason(), fetched.http_status));
  }
  if (!parsed) {
    const Status& refused = document.ParseFailure();
    switch (refused.code()) {
      case Status::Code::kTooLarge:
        return failure(PoolFailure::Kind::kTooMany,
                       WithStatus("the reply is " + refused.reason(), fetched.http_status));
      case Status::Code::kBadData:
        // Text within the grammar whose value is null is not JSON to the board either.
        return failure(PoolFailure::Kind::kNotJson, WithStatus("the reply is not JSON", fetched.http_status));
      default:
        // No engine to read the reply with: the reply itself was never looked at.
        return PoolFailure{PoolFailure::Kind::kNoReader, refused.About("parse", url), fetched.http_status, HostOf(url)};
    }
  }
  if (document.TypeOf("data") != JsonDocument::kTypeArray) {
    return failure(PoolFailure::Kind::kNoData, WithStatus("the reply has no \"data\" array", fetched.http_status));
  }
  return std::nullopt;
}

// Saves into a data folder that could not be made failed for the reason it
// could not be made, which the trader is told instead of a missing folder.
void BlameFolder(const Status& folder, SaveReport& saves) {
  if (folder.ok()) return;
  for (FailedSave& failed : saves.failures) {
    if (failed.status.code() == Status::Code::kNotFound) {
      failed.status = folder.About(failed.status.operation(), failed.status.subject());
    }
  }
}

// Back to a fresh window's rows: the header, and four empty rows whose cells
// keep their alignment and read-only marks. The pool's rows follow as a first
// click's do; no save is made in between.
void ClearPoolRows(GridModel& table) {
  table.SetRowCount(kFreshRows);
  for (int32_t r = table.FixedRowCount(); r < table.RowCount(); ++r) {
    for (int32_t c = 0; c < table.ColumnCount(); ++c) table.SetCellData(r, c, kDataText, Text());
  }
}

// When the table is saved between a click's rows: when the queue is free and
// the rows still to write, judged by those written so far, take longer than a
// save does. A save begun nearer the end would only hold up the last one,
// which is written after the last row in any case.
class RowSaves {
 public:
  RowSaves(int32_t count, FileSaveQueue& saves) : count_(count), saves_(saves), start_(Clock::now()) {}

  // Whether to save after row `row` (from 1) is written.
  bool After(int32_t row) {
    if (row == count_) return true;
    if (saves_.Busy()) return false;
    const Clock::time_point now = Clock::now();
    // The queue has been free since the last row: the last save took at most this long.
    if (asked_ != Clock::time_point()) save_takes_ = std::max(save_takes_, now - asked_);
    asked_ = Clock::time_point();
    const Clock::duration rows_left = (now - start_) / row * (count_ - row);
    if (rows_left <= save_takes_) return false;
    asked_ = now;
    return true;
  }

 private:
  // The least a save is taken to last before one has been timed: a 200-row
  // table takes well under a millisecond, on Windows under Wine too.
  static constexpr Clock::duration kLeastSaveTime = std::chrono::milliseconds(5);

  const int32_t count_;
  FileSaveQueue& saves_;
  const Clock::time_point start_;
  Clock::time_point asked_{};
  Clock::duration save_takes_ = kLeastSaveTime;
};

// While the reply is on its way, the title says so and the pointer is busy,
// until the last of the nested downloads has its reply.
class WaitShown {
 public:
  explicit WaitShown(const Board& board) : board_(board) {
    if (board_.title->downloads_waiting++ == 0) board_.services.show_busy(true);
    ShowBoardTitle(board_);
  }
  ~WaitShown() {
    if (--board_.title->downloads_waiting == 0) board_.services.show_busy(false);
  }

 private:
  const Board& board_;
};

// The download up to the destruction of its document; the saves it queued may
// still be written.
void DownloadPool(const Board& board, ClickReport& report) {
  JsonDocument document;
  const bool times_defined = board.script_engine && board.script_engine->ExecuteStatement(kGetLocalTimeSource);
  FetchOutcome fetched;
  {
    WaitShown waiting(board);
    // The parse's new engine and its helper library are made ready while the
    // reply is on its way.
    fetched = board.services.fetch(board.pool_url, FetchOptions::FromEnvironment(),
                                   [&document] { document.PrepareNextParse(); });
  }
  BoardTitleState& title = *board.title;
  Status conversion;
  bool parsed = document.ParseUtf16(PoolReplyUtf16(fetched.body, &conversion));
  int32_t count = document.GetArrayCount("data");
  // A failed download changes nothing in the table or its file; the trader is
  // told why in the click's box, and the title keeps saying what the rows are.
  if (count <= 0) {
    report.pool = Failure(board, fetched, conversion, parsed, document);
    title.last_outcome = report.pool ? BoardTitleState::Outcome::kFailed : BoardTitleState::Outcome::kEmptyPool;
    title.last_outcome_at = NowUnixSeconds();
    return;
  }
  // A table kept in the user's data folder makes the folder on its first save.
  if (!board.table_folder.empty()) report.folder = MakeFolders(board.table_folder);
  // The rows this pool replaces stay in a dated copy of the file, written
  // while the stocks are read and the rows written.
  report.copy = KeepDatedCopy(board.table_path, *board.table_saves, &report.copy_path);
  std::vector<StockValues> stocks = ReadStocks(document, count, board.script_engine, times_defined);
  ClearPoolRows(*board.table);
  RowSaves row_saves(count, *board.table_saves);
  for (int32_t i = 1; i <= count; ++i) {
    WriteStockRow(std::move(stocks[i - 1]), i, *board.table);
    // Written while the next rows are written, in order, each save whole and
    // atomic. A save asked for while another is written would wait for it,
    // and a later row's would take its place.
    if (row_saves.After(i)) board.table->QueueSaveToFile(board.table_path, *board.table_saves);
  }
  title.shown = {TableOrigin::Kind::kDownload, count, NowUnixSeconds(), {}};
  title.last_outcome = BoardTitleState::Outcome::kNone;
}

}  // namespace

void OnFetchClicked(const Board& board) {
  ClickReport report;
  DownloadPool(board, report);
  // The table file holds every row before the click returns.
  report.saves = board.table_saves->Finish();
  BlameFolder(report.folder, report.saves);
  // A copy that could not be kept is told as such, not as a failed save.
  std::erase_if(report.saves.failures, [&report](const FailedSave& failed) {
    if (report.copy_path.empty() || failed.status.subject() != report.copy_path) return false;
    report.copy = failed.status;
    return true;
  });
  ShowBoardTitle(board);
  TellClickReport(report, board.services);
}

void OnOpenClicked(const Board& board) {
  bool before_first_save = !board.fallback_table_path.empty() && !PathExists(board.table_path);
  const Text& path = before_first_save ? board.fallback_table_path : board.table_path;
  // As before, a file that cannot be read shows nothing in the window; a
  // trader who started the board from a terminal learns why from one line there.
  TableLoadResult loaded = board.table->LoadFromFile(path);
  if (!loaded) {
    std::fprintf(stderr, "limitup-board: the table file could not be read: %s\n", loaded.status.ToString().c_str());
    return;
  }
  *board.title = {
      {TableOrigin::Kind::kFile, 0, LastWriteTime(path).value_or(0), path}, {}, 0, board.title->downloads_waiting};
  ShowBoardTitle(board);
}

void OnTableEdited(const Board& board) {
  ClickReport report;
  if (!board.table_folder.empty()) report.folder = MakeFolders(board.table_folder);
  board.table->QueueSaveToFile(board.table_path, *board.table_saves);
  report.saves = board.table_saves->Finish();
  BlameFolder(report.folder, report.saves);
  // Rows from a file are now the file saved just now.
  TableOrigin& shown = board.title->shown;
  if (shown.kind == TableOrigin::Kind::kFile && report.saves) {
    shown = {TableOrigin::Kind::kFile, 0, LastWriteTime(board.table_path).value_or(NowUnixSeconds()), board.table_path};
    ShowBoardTitle(board);
  }
  TellClickReport(report, board.services);
}
