// A click on the fetch button from the reply's arrival to its end, on either
// build: 200 stocks, the reply handed over by the fetch service at once, the
// table saved to a file. Prints the median time of 30 clicks, and the
// process's resident memory growth over the 30 clicks after the first five
// (target: at most 15 MB). Given the Linux board's median as its argument
// (scripts/bench passes it), the Windows build prints its ratio to it
// (target: at most 1.5).
#include "bench/click_after_reply_bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/board_table.h"
#include "bench/process_memory.h"
#include "board/board.h"
#include "board/pool_download.h"
#include "script/strict_json_reader.h"
#include "tests/support/pool_json.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStocks = 200;
constexpr int kWarmUpClicks = 5;
constexpr int kMeasuredClicks = 30;
constexpr double kTargetGrowthMb = 15;
constexpr double kTargetRatioToLinux = 1.5;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int RunClickAfterReplyBench(int argc, char** argv) {
  com::RegisterScriptControl(StrictJsonReader());
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "limitup-click-bench";
  std::filesystem::create_directories(folder);
  const std::string body = PoolJson(kStocks);
  ScriptEngine engine;
  // The board's save queue lives for the run, as the window's does: its
  // thread is started once, not once a click.
  auto saves = std::make_shared<FileSaveQueue>();
  std::vector<double> click_ms;
  double memory_after_warm_up = 0;
  Clock::time_point replied;
  for (int click = 0; click < kWarmUpClicks + kMeasuredClicks; ++click) {
    if (click == kWarmUpClicks) memory_after_warm_up = static_cast<double>(ResidentBytes());
    auto table = MakeBoardTable();
    WriteTableHeader(*table);
    Board board{table, &engine, (folder / "table").string(), "https://localhost/", saves};
    board.services.fetch = [&](const Text&, const FetchOptions&, const std::function<void()>& while_waiting) {
      if (while_waiting) while_waiting();
      FetchOutcome outcome{Bytes(body.begin(), body.end()), 200, Status()};
      replied = Clock::now();
      return outcome;
    };
    OnFetchClicked(board);
    if (table->RowCount() != 5 + kStocks) {
      std::fprintf(stderr, "click_after_reply_bench: %d rows instead of %d\n", table->RowCount(), 5 + kStocks);
      return 1;
    }
    if (click >= kWarmUpClicks)
      click_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - replied).count());
  }
  const double growth_mb = (static_cast<double>(ResidentBytes()) - memory_after_warm_up) / (1024.0 * 1024.0);
  std::filesystem::remove_all(folder);
  const double median = Median(click_ms);
  std::printf("%d-stock click after the reply: median %.2f ms of %d clicks\n", kStocks, median, kMeasuredClicks);
  std::printf(
      "resident memory growth over %d clicks after the first %d: %.1f MB, from %.1f MB (target at most %.0f MB)\n",
      kMeasuredClicks, kWarmUpClicks, growth_mb, memory_after_warm_up / (1024.0 * 1024.0), kTargetGrowthMb);
  if (argc > 1) {
    const double linux_ms = std::atof(argv[1]);
    std::printf("ratio to the Linux board's %.2f ms: %.2f (target at most %.1f)\n", linux_ms, median / linux_ms,
                kTargetRatioToLinux);
  }
  std::printf("median_ms=%.3f\n", median);
  return 0;
}
