// Saving and loading the table file: a 10,000-row table (target: each under
// 30 ms) and a real day's 200 rows (target: a save under 1 ms of CPU).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/board_table.h"
#include "grid/grid_model.h"
#include "platform/encoding.h"

namespace {

std::shared_ptr<GridModel> RealisticTable(int rows) {
  auto t = MakeBoardTable();
  WriteTableHeader(*t);
  const Text names[] = {Gbk("贵州茅台"), Gbk("宁德时代"), Gbk("中际旭创"), Gbk("赛力斯")};
  const Text reason = Gbk("公司与头部云厂商签订算力服务框架协议，合同金额预计超过上年营收，市场资金关注度快速提升。");
  for (int i = 1; i <= rows; ++i) {
    t->InsertRow();
    t->SetCellData(i, 0, kDataText, i);
    t->SetCellData(i, 1, kDataText, Text("60") + std::to_string(1000 + i % 9000));
    t->SetCellData(i, 2, kDataText, std::to_string(1 + i % 10));
    t->SetCellData(i, 3, kDataText, names[i % 4]);
    t->SetCellData(i, 4, kDataText, Gbk("算力租赁"));
    t->SetCellData(i, 5, kDataText, Text("2026/12/21 09:25:00"));
    t->SetCellData(i, 6, kDataText, Text("2026/12/21 10:31:12"));
    Text r = reason;
    while (r.size() < static_cast<size_t>(50 + (i * 37) % 250)) r += reason;
    r.resize(50 + (i * 37) % 250);
    t->SetCellData(i, 7, kDataText, r);
  }
  return t;
}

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
