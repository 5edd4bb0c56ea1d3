// A crafted table file whose merged ranges all cover the whole grid: 1400 x
// 1400 cells and 400 ranges, in 21 KB (target: the load under 500 ms), and a
// SetAlignment on the loaded grid, which hands every range's master on again.
#include <benchmark/benchmark.h>

#include "grid/grid_model.h"

namespace {

constexpr int32_t kSide = 1400;
constexpr int kRanges = 400;

std::string CraftedFile() {
  Table table;
  table.SetRowCount(kSide);
  table.SetColumnCount(kSide);
  for (int i = 0; i < kRanges; ++i) table.merged_ranges.push_back({i, i, 0, 0, kSide - 1, kSide - 1});
  return EncodeTableFile(table);
}

void BM_LoadMergedRanges(benchmark::State& state) {
  const std::string file = CraftedFile();
  for (auto _ : state) {
    GridModel grid;
    benchmark::DoNotOptimize(DecodeTableFile(file, grid).ok());
  }
  state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_LoadMergedRanges)->Unit(benchmark::kMillisecond);

void BM_AlignMergedRanges(benchmark::State& state) {
  GridModel grid;
  DecodeTableFile(CraftedFile(), grid);
  for (auto _ : state) benchmark::DoNotOptimize(grid.SetAlignment(0, 0, 0, 0, 2));
}
BENCHMARK(BM_AlignMergedRanges)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
