// Saving and loading the table file: a 10,000-row table (target: each under
// 30 ms) and a real day's 200 rows (target: a save under 1 ms of CPU).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/realistic_table.h"
#include "grid/table_file.h"

namespace {

std::string BenchPath() { return (std::filesystem::temp_directory_path() / "limitup-bench-table").string(); }

void BM_Save(benchmark::State& state) {
  auto table = RealisticTable(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(table->SaveToFile(BenchPath()));
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(BenchPath()));
}
BENCHMARK(BM_Save)->Arg(200)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
  RealisticTable(static_cast<int>(state.range(0)))->SaveToFile(BenchPath());
  GridModel grid;
  for (auto _ : state) benchmark::DoNotOptimize(grid.LoadFromFile(BenchPath()));
}
BENCHMARK(BM_Load)->Arg(200)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
