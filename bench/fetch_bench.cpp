// A 5 MB body fetched from 127.0.0.1 and converted from UTF-8 to GBK, beside
// the same bytes read by curl's command-line tool (target: within 3 times).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>

#include "platform/encoding.h"
#include "platform/fetch.h"
#include "tests/support/raw_http_server.h"

namespace {

// Body and server are built on the first call and shared by the three benchmarks. The body is
// constructed first, so it is destroyed after the server whose handler reads it.
RawHttpServer& Server() {
  static std::string body = [] {
    // Whole records are appended until the size reaches 5,242,880 bytes, so the body overshoots by
    // less than one record.
    std::string b;
    while (b.size() < 5u * 1024 * 1024) b += "{\"stock_chi_name\":\"贵州茅台\",\"reason\":\"白酒龙头业绩超预期\"},";
    return b;
  }();
  static RawHttpServer server([](const std::string&) { return RawHttpServer::Response(200, body); });
  return server;
}

void BM_FetchAndConvert(benchmark::State& state) {
  for (auto _ : state) {
    Bytes body = FetchUrl(Server().url("/pool"));
    benchmark::DoNotOptimize(BytesToText(ConvertUtf8Replacing(body, "GBK")));
  }
}
BENCHMARK(BM_FetchAndConvert)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same fetch without the conversion; the difference from BM_FetchAndConvert is the cost of
// going to GBK.
void BM_FetchOnly(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(FetchUrl(Server().url("/pool")));
}
BENCHMARK(BM_FetchOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each iteration also pays for starting a shell and curl. The work runs in a child process, which
// is why real time is measured.
void BM_CurlCommandLine(benchmark::State& state) {
  const std::string command = "curl -s -o /dev/null " + Server().url("/pool");
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_CurlCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
