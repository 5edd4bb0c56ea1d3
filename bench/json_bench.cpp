// Reading the pool reply: Parse of a 200- and a 5,000-stock reply, the seven
// reads of one row, and a whole 200-stock reply read as the download reads it:
// a new document, Parse and seven GetText per stock (target: 10 ms).
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "platform/encoding.h"
#include "script/json_document.h"
#include "script/strict_json_reader.h"
#include "tests/support/pool_service.h"

namespace {

void BM_Parse(benchmark::State& state) {
  const Text reply = Utf8ToGbk(PoolJson(static_cast<int>(state.range(0))));
  JsonDocument document;
  for (auto _ : state) benchmark::DoNotOptimize(document.Parse(reply));
}
BENCHMARK(BM_Parse)->Arg(200)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_SevenReadsOfOneRow(benchmark::State& state) {
  JsonDocument document;
  document.Parse(Utf8ToGbk(PoolJson(200)));
  for (auto _ : state) {
    for (const char* suffix : kStockFieldPathEnds)
      benchmark::DoNotOptimize(document.GetText(Text("data[100") + suffix));
  }
}
BENCHMARK(BM_SevenReadsOfOneRow)->Unit(benchmark::kMicrosecond);

void BM_WholeReplyOf200Stocks(benchmark::State& state) {
  const Text reply = Utf8ToGbk(PoolJson(200));
  for (auto _ : state) {
    JsonDocument document;
    document.Parse(reply);
    int n = document.GetArrayCount("data");
    for (int k = 0; k < n; ++k) {
      for (const char* suffix : kStockFieldPathEnds)
        benchmark::DoNotOptimize(document.GetText("data[" + std::to_string(k) + suffix));
    }
  }
  state.counters["target_ms"] = 10;
}
BENCHMARK(BM_WholeReplyOf200Stocks)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  com::RegisterScriptControl(StrictJsonReader());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
