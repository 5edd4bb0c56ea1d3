// The download's reading of a 200-stock pool reply on the system's script
// control (the Windows build, run under Wine): one Parse, then the seven reads
// of every stock, as the download makes them. Target: under 40 ms in all.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "script/com_call.h"
#include "script/json_document.h"
#include "tests/support/pool_json.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  constexpr int kStocks = 200;
  constexpr int kRounds = 15;
  const Text reply = Utf8ToGbk(PoolJson(kStocks));
  std::vector<double> parse_ms, reads_ms, total_ms;
  size_t characters = 0;
  for (int round = 0; round <= kRounds; ++round) {  // round 0 warms up
    JsonDocument document;
    Clock::time_point start = Clock::now();
    if (!document.Parse(reply)) {
      std::fputs("system_json_bench: Parse failed\n", stderr);
      return 1;
    }
    Clock::time_point parsed = Clock::now();
    int n = document.GetArrayCount("data");
    for (int k = 0; k < n; ++k) {
      for (const char* suffix : kStockFieldPathEnds)
        characters += document.GetText("data[" + std::to_string(k) + suffix).size();
    }
    Clock::time_point read = Clock::now();
    if (n != kStocks) {
      std::fprintf(stderr, "system_json_bench: %d stocks instead of %d\n", n, kStocks);
      return 1;
    }
    if (round == 0) continue;
    parse_ms.push_back(Milliseconds(parsed - start));
    reads_ms.push_back(Milliseconds(read - parsed));
    total_ms.push_back(Milliseconds(read - start));
  }
  std::printf(
      "200-stock reply (%zu bytes), median of %d rounds: Parse %.1f ms, %d reads %.1f ms (%.1f us each), "
      "together %.1f ms (best %.1f ms); target under 40 ms\n",
      reply.size(), kRounds, Median(parse_ms), 7 * kStocks, Median(reads_ms), 1000 * Median(reads_ms) / (7 * kStocks),
      Median(total_ms), *std::min_element(total_ms.begin(), total_ms.end()));

  // A script's own JSON.parse of the same text: the helper library's reader,
  // written in script, where Parse checks the text in C++ and evaluates it.
  JsonDocument document;
  ComObject engine = document.GetEngine();
  CallVoid(engine, "AddCode",
           {CallArg::OfUtf16(u"var reply_text = '" + EscapeForScriptLiteral(GbkToUtf16(reply)) + u"'")});
  std::vector<double> script_ms;
  for (int round = 0; round < 5; ++round) {
    Clock::time_point start = Clock::now();
    if (CallNumber(engine, "Eval", {CallArg::Of("JSON.parse(reply_text).data.length")}) != kStocks) {
      std::fputs("system_json_bench: the script's JSON.parse failed\n", stderr);
      return 1;
    }
    script_ms.push_back(Milliseconds(Clock::now() - start));
  }
  std::printf("the same reply through a script's own JSON.parse: %.1f ms (median of 5; no target)\n",
              Median(script_ms));
  return characters > 0 ? 0 : 1;
}
