// A click on the fetch button against the local pool service, from the reply's
// last byte to the table file's last save and the end of the click (median of
// 5), for the 80-stock fixture and pools of 600, 2,000 and 10,000 stocks (the
// most a pool may hold), and for 200 stocks on a table of 60,000 rows, beside
// the I/O floor: the same tables filled and saved once per row with no script
// work. Targets: 20 ms, 200 ms, 0.35 s, 1.5 s and 0.3 s after the reply; at
// most 1.5 times the floor at 600. At 600 and 2,000 stocks beside it, in the
// same run, a Python script doing the same job (bench/pool_script_anchor.py:
// fetch, parse, one atomic CSV save; its time after its read): at most half of
// it. And a slow fetch, during which the window keeps dispatching its events: a
// 16 ms timer's ticks are counted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/board_table.h"
#include "board/pool_download.h"
#include "board/pool_reply.h"
#include "platform/encoding.h"
#include "platform/fetch.h"
#include "platform/file_save_queue_test_helper.h"
#include "platform/script_control.h"
#include "script/strict_json_reader.h"
#include "tests/support/child_process.h"
#include "tests/support/pool_service.h"
#include "tests/support/temp_dir.h"

namespace {

const std::map<int, double> kTargetMs = {{80, 20}, {600, 200}, {2000, 350}, {10000, 1500}};
constexpr double kTargetRatioToFloor = 1.5;
constexpr double kTargetRatioToScript = 0.5;
constexpr int kScriptRounds = 15;
// Rows a table holds after 300 clicks of a 200-stock day, and the click on it.
constexpr int32_t kLongTableRows = 60000;
constexpr int kLongTableStocks = 200;
constexpr double kLongTableTargetMs = 300;
// How long the slow fetch's reply is held back, and the timer's period.
constexpr int kSlowFetchDelayMs = 500;
constexpr int kTickMs = 16;

double Milliseconds(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e6; }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The rows a click wrote, cell by cell, read back from its table.
std::vector<std::vector<Text>> WrittenRows(const GridModel& table, int stocks) {
  std::vector<std::vector<Text>> rows;
  for (int r = 1; r <= stocks; ++r) {
    std::vector<Text> row;
    for (int c = 0; c < table.ColumnCount(); ++c) row.push_back(table.CellAt(r, c).text);
    rows.push_back(std::move(row));
  }
  return rows;
}

// The same tables as the click leaves after each row, filled from known texts
// and saved after every row.
double FloorMs(const std::vector<std::vector<Text>>& rows, const Text& path) {
  auto table = MakeBoardTable();
  WriteTableHeader(*table);
  QElapsedTimer timer;
  timer.start();
  for (int32_t i = 1; i <= static_cast<int32_t>(rows.size()); ++i) {
    table->InsertRow();
    for (int32_t c = 0; c < static_cast<int32_t>(rows[i - 1].size()); ++c) {
      table->SetCellData(i, c, kDataText, rows[i - 1][c]);
    }
    table->SaveToFile(path);
  }
  return Milliseconds(timer);
}

// The local pool service serving `body` from `dir`, trusted by the board's fetch.
std::unique_ptr<PoolService> Serve(const TempDir& dir, const std::string& body,
                                   const std::vector<std::string>& extra = {}) {
  WriteFileBytes(dir.File("reply.json"), body);
  auto service = std::make_unique<PoolService>(dir.File("reply.json"), dir.File("ca"), extra);
  qputenv("LIMITUP_CA_FILE", service->ca_file().c_str());
  return service;
}

// One click on `table`: from the reply's last byte to its end, and the files
// it wrote (a save that a later one superseded before it began is not written).
struct Click {
  double after_reply_ms;
  int files_written;
};

Click ClickAfterReply(const std::shared_ptr<GridModel>& table, ScriptEngine& engine, const Text& path,
                      const PoolService& service) {
  Board board{table, &engine, path, service.pool_url()};
  std::atomic<int> files{0};
  FileSaveQueueTestHelper::SetObserver(*board.table_saves, [&](const std::string&, bool) { ++files; });
  // From the fetch's return, with the reply's bytes, to the click's.
  QElapsedTimer since_reply;
  auto fetch = board.services.fetch;
  board.services.fetch = [&](const Text& url, const FetchOptions& options, const std::function<void()>& while_waiting) {
    FetchOutcome outcome = fetch(url, options, while_waiting);
    since_reply.start();
    return outcome;
  };
  OnFetchClicked(board);
  return {Milliseconds(since_reply), files.load()};
}

// The Python script's median time after its read, in milliseconds.
double ScriptAnchorMs(const PoolService& service, const TempDir& dir) {
  ChildProcess script({"/usr/bin/python3", SourcePath("bench/pool_script_anchor.py"), service.pool_url(),
                       service.ca_file(), dir.File("script.csv"), std::to_string(kScriptRounds)},
                      {"TZ=Asia/Shanghai"});
  std::optional<std::string> line = script.ReadLine(std::chrono::seconds(120));
  script.Wait(std::chrono::seconds(10));
  return line ? std::stod(*line) : -1;
}

void BM_Click(benchmark::State& state) {
  TempDir dir;
  const int stocks = static_cast<int>(state.range(0));
  const std::string body =
      stocks == 80 ? ReadFileBytes(SourcePath("tools/pool_service/fixture/pool.json")) : PoolJson(stocks);
  auto service = Serve(dir, body);
  ScriptEngine engine;
  std::vector<double> after_reply, floor, files;
  for (auto _ : state) {
    auto table = MakeBoardTable();
    WriteTableHeader(*table);
    const Click click = ClickAfterReply(table, engine, Utf8ToGbk(dir.File("table")), *service);
    after_reply.push_back(click.after_reply_ms);
    files.push_back(click.files_written);
    // The floor saves once per row, 10,000 files of up to 1.5 MB at the largest: not measured there.
    if (stocks > 2000) continue;
    state.PauseTiming();
    floor.push_back(FloorMs(WrittenRows(*table, stocks), Utf8ToGbk(dir.File("floor"))));
    state.ResumeTiming();
  }
  state.counters["after_reply_ms"] = Median(after_reply);
  state.counters["best_ms"] = *std::min_element(after_reply.begin(), after_reply.end());
  state.counters["target_ms"] = kTargetMs.at(stocks);
  state.counters["files_written"] = Median(files);
  if (!floor.empty()) {
    state.counters["floor_ms"] = Median(floor);
    state.counters["ratio_to_floor"] = Median(after_reply) / Median(floor);
  }
  if (stocks == 600) state.counters["target_ratio"] = kTargetRatioToFloor;
  if (stocks == 600 || stocks == 2000) {
    const double script_ms = ScriptAnchorMs(*service, dir);
    state.counters["script_ms"] = script_ms;
    state.counters["ratio_to_script"] = Median(after_reply) / script_ms;
    state.counters["target_ratio_to_script"] = kTargetRatioToScript;
  }
}
BENCHMARK(BM_Click)->Arg(80)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Click)->Arg(600)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Click)->Arg(2000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Click)->Arg(10000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The table after 300 clicks of a 200-stock day: every row filled, the file saved.
std::shared_ptr<GridModel> LongTable(const Text& path) {
  auto table = MakeBoardTable();
  WriteTableHeader(*table);
  const Text row[8] = {"",
                       "600000",
                       "2",
                       Gbk("甲股份"),
                       Gbk("算力"),
                       "2026/12/21 09:25:00",
                       "2026/12/21 10:31:12",
                       Gbk("公司签订算力服务框架协议，合同金额较大。")};
  for (int32_t r = 1; r <= kLongTableRows; ++r) {
    table->InsertRow();
    table->SetCellData(r, 0, kDataText, (r - 1) % kLongTableStocks + 1);
    for (int32_t c = 1; c < 8; ++c) table->SetCellData(r, c, kDataText, row[c]);
  }
  table->SaveToFile(path);
  return table;
}

void BM_ClickOnALongTable(benchmark::State& state) {
  TempDir dir;
  const std::string body = PoolJson(kLongTableStocks);
  auto service = Serve(dir, body);
  ScriptEngine engine;
  const Text path = Utf8ToGbk(dir.File("table"));
  std::vector<double> after_reply, files;
  for (auto _ : state) {
    state.PauseTiming();
    auto table = LongTable(path);
    state.ResumeTiming();
    const Click click = ClickAfterReply(table, engine, path, *service);
    after_reply.push_back(click.after_reply_ms);
    files.push_back(click.files_written);
  }
  state.counters["files_written"] = Median(files);
  state.counters["table_rows"] = kLongTableRows;
  state.counters["after_reply_ms"] = Median(after_reply);
  state.counters["best_ms"] = *std::min_element(after_reply.begin(), after_reply.end());
  state.counters["target_ms"] = kLongTableTargetMs;
}
BENCHMARK(BM_ClickOnALongTable)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The window stays responsive during a slow fetch: a timer at a repaint's
// cadence keeps firing while the reply is held back.
void BM_EventsDuringASlowFetch(benchmark::State& state) {
  TempDir dir;
  auto service = Serve(dir, PoolJson(80), {"--delay-ms", std::to_string(kSlowFetchDelayMs)});
  ScriptEngine engine;
  std::vector<double> ticks;
  for (auto _ : state) {
    auto table = MakeBoardTable();
    WriteTableHeader(*table);
    Board board{table, &engine, Utf8ToGbk(dir.File("table")), service->pool_url()};
    int count = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++count; });
    ticker.start(kTickMs);
    OnFetchClicked(board);
    ticks.push_back(count);
  }
  state.counters["ticks_during_click"] = Median(ticks);
  state.counters["ticks_the_delay_holds"] = kSlowFetchDelayMs / kTickMs;
}
BENCHMARK(BM_EventsDuringASlowFetch)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  com::RegisterScriptControl(StrictJsonReader());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
