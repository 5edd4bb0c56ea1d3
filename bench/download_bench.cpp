// A click on the fetch button against the local pool service, from the reply's
// last byte to the table file's last save and the end of the click, for the
// 80-stock fixture and pools of 600 and 2,000 stocks, beside the I/O floor: the
// same tables filled and saved once per row with no script work. Targets:
// 20 ms, 200 ms and 1.5 s after the reply; at most 1.5 times the floor at 600.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <map>
#include <vector>

#include "app/board_table.h"
#include "board/pool_download.h"
#include "board/pool_reply.h"
#include "platform/encoding.h"
#include "platform/fetch.h"
#include "platform/script_control.h"
#include "tests/support/child_process.h"
#include "tests/support/pool_service.h"
#include "tests/support/temp_dir.h"

namespace {

const std::map<int, double> kTargetMs = {{80, 20}, {600, 200}, {2000, 1500}};
constexpr double kTargetRatioToFloor = 1.5;

double Milliseconds(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e6; }

// From the reply's last byte to the first row: the conversion, Parse (which
// also releases the document's first engine) and the count, run as the click
// runs them but on the bytes the service sends, so that the fetch's own
// varying time does not blur the figure. The engine Parse takes is made ready
// before, as the click makes it while the reply is on its way.
double ReplyToFirstRowMs(ScriptEngine& engine, const std::string& body) {
  JsonDocument document;
  engine.ExecuteStatement(kGetLocalTimeSource);
  document.PrepareNextParse();
  QElapsedTimer timer;
  timer.start();
  document.Parse(PoolReplyText(body));
  benchmark::DoNotOptimize(document.GetArrayCount("data"));
  return Milliseconds(timer);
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

void BM_Click(benchmark::State& state) {
  TempDir dir;
  const int stocks = static_cast<int>(state.range(0));
  const std::string body =
      stocks == 80 ? ReadFileBytes(SourcePath("tools/pool_service/fixture/pool.json")) : PoolJson(stocks);
  WriteFileBytes(dir.File("reply.json"), body);
  PoolService service(dir.File("reply.json"), dir.File("ca"));
  qputenv("LIMITUP_CA_FILE", service.ca_file().c_str());
  ScriptEngine engine;
  std::vector<double> after_reply, floor;
  double ticks = 0;
  for (auto _ : state) {
    auto table = MakeBoardTable();
    WriteTableHeader(*table);
    Board board{table, &engine, Utf8ToGbk(dir.File("table")), service.pool_url()};
    state.PauseTiming();
    const double to_first_row = ReplyToFirstRowMs(engine, body);
    state.ResumeTiming();
    // The window stays responsive during the fetch: a timer keeps firing.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(16);  // a repaint cadence
    QElapsedTimer click;
    click.start();
    double first_row_at = -1;
    table->SetObserver([&] {
      if (first_row_at < 0 && table->RowCount() > 5) first_row_at = Milliseconds(click);
    });
    OnFetchClicked(board);
    after_reply.push_back(to_first_row + Milliseconds(click) - first_row_at);
    table->SetObserver(nullptr);
    state.PauseTiming();
    floor.push_back(FloorMs(WrittenRows(*table, stocks), Utf8ToGbk(dir.File("floor"))));
    state.ResumeTiming();
  }
  auto mean = [](const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return sum / static_cast<double>(v.size());
  };
  state.counters["after_reply_ms"] = mean(after_reply);
  state.counters["best_ms"] = *std::min_element(after_reply.begin(), after_reply.end());
  state.counters["target_ms"] = kTargetMs.at(stocks);
  state.counters["floor_ms"] = mean(floor);
  state.counters["ratio_to_floor"] = mean(after_reply) / mean(floor);
  if (stocks == 600) state.counters["target_ratio"] = kTargetRatioToFloor;
  state.counters["ticks_during_click"] = ticks / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Click)->Arg(80)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Click)->Arg(600)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Click)->Arg(2000)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  com::RegisterScriptControl();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
