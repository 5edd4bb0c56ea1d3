// limitup-table xlsx on a 10,000-row table, the whole command from its start
// to its exit: reading and decoding the table file, writing the workbook and
// putting it in place (target: under 1 s).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/realistic_table.h"
#include "grid/table_file.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

void BM_XlsxCommand(benchmark::State& state) {
  TempDir dir;
  if (!RealisticTable(static_cast<int>(state.range(0)))->SaveToFile(dir.File("table"))) {
    state.SkipWithError("cannot save the table");
    return;
  }
  for (auto _ : state) {
    ChildProcess tool({BinaryPath("limitup-table"), "xlsx", dir.File("table"), dir.File("out.xlsx")});
    if (tool.Wait(std::chrono::seconds(60)).value_or(-1) != 0) {
      state.SkipWithError("limitup-table xlsx failed");
      return;
    }
  }
  state.counters["table_bytes"] = static_cast<double>(std::filesystem::file_size(dir.File("table")));
  state.counters["xlsx_bytes"] = static_cast<double>(std::filesystem::file_size(dir.File("out.xlsx")));
}
BENCHMARK(BM_XlsxCommand)->Arg(200)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
