// From the click to the last row saved, for the 80-stock fixture and a
// 2,000-stock pool, against the local pool service; the reply's own time is
// measured apart (targets: 80 stocks under 100 ms after the reply, 2,000 under 5 s).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "app/board_table.h"
#include "board/pool_download.h"
#include "platform/encoding.h"
#include "platform/fetch.h"
#include "platform/script_control.h"
#include "tests/support/child_process.h"
#include "tests/support/pool_service.h"
#include "tests/support/temp_dir.h"

namespace {

void BM_Click(benchmark::State& state) {
  TempDir dir;
  const int stocks = static_cast<int>(state.range(0));
  if (stocks == 80) {
    WriteFileBytes(dir.File("reply.json"), ReadFileBytes(SourcePath("tools/pool_service/fixture/pool.json")));
  } else {
    WriteFileBytes(dir.File("reply.json"), PoolJson(stocks));
  }
  PoolService service(dir.File("reply.json"), dir.File("ca"));
  qputenv("LIMITUP_CA_FILE", service.ca_file().c_str());
  ScriptEngine engine;
  double reply_ms = 0, total_ms = 0, repaints = 0;
  for (auto _ : state) {
    auto table = MakeBoardTable();
    WriteTableHeader(*table);
    Board board{table, &engine, Utf8ToGbk(dir.File("table")), service.pool_url()};
    QElapsedTimer reply;
    reply.start();
    FetchUrl(board.pool_url);
    reply_ms += reply.nsecsElapsed() / 1e6;
    // The window stays responsive during the fetch: a timer keeps firing.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++repaints; });
    ticker.start(16);  // a repaint cadence
    QElapsedTimer click;
    click.start();
    OnFetchClicked(board);
    total_ms += click.nsecsElapsed() / 1e6;
  }
  state.counters["reply_ms"] = reply_ms / state.iterations();
  state.counters["after_reply_ms"] = (total_ms - reply_ms) / state.iterations();
  state.counters["ticks_during_click"] = repaints / state.iterations();
}
BENCHMARK(BM_Click)->Arg(80)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  com::RegisterScriptControl();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
