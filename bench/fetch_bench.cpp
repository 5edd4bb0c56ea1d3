// A 5 MB body fetched from 127.0.0.1 and converted from UTF-8 to GBK, beside
// the same bytes read by curl's command-line tool in the same run (target:
// within 1.2 times curl's run). The three are measured in turn, round after
// round, so that the machine's load falls on all of them alike.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "platform/encoding.h"
#include "platform/fetch.h"
#include "tests/support/raw_http_server.h"

namespace {

constexpr double kTargetRatioToCurl = 1.2;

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

template <typename Work>
double Milliseconds(Work work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

void BM_FetchAndConvertBesideCurl(benchmark::State& state) {
  const std::string url = Server().url("/pool");
  const std::string curl = "curl -s -o /dev/null " + url;
  std::vector<double> converted, fetched, by_curl;
  for (auto _ : state) {
    converted.push_back(
        Milliseconds([&] { benchmark::DoNotOptimize(BytesToText(ConvertUtf8Replacing(FetchUrl(url), "GBK"))); }));
    fetched.push_back(Milliseconds([&] { benchmark::DoNotOptimize(FetchUrl(url)); }));
    by_curl.push_back(Milliseconds([&] { benchmark::DoNotOptimize(std::system(curl.c_str())); }));
  }
  state.counters["fetch_convert_ms"] = Median(converted);
  state.counters["fetch_only_ms"] = Median(fetched);
  state.counters["curl_ms"] = Median(by_curl);
  state.counters["ratio_to_curl"] = Median(converted) / Median(by_curl);
  state.counters["target_ratio"] = kTargetRatioToCurl;
}
BENCHMARK(BM_FetchAndConvertBesideCurl)->Iterations(41)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
