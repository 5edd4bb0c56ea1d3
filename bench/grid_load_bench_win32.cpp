// Reopening a 20,000-row table file into the Win32 grid control shown in a
// window (the Windows build, run under Wine): LoadFromFile, and then the
// messages the load leaves (the repaint, the scroll bars). The load tells the
// control of the whole change once. Target: the load under 60 ms.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/board_table.h"
#include "grid/grid_control_win32.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRows = 20000;
constexpr int kRounds = 5;
constexpr double kTargetMs = 60;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Sorts its own copy, so the caller's order stays. The list must not be empty; with 5 values it
// returns index 2, the third smallest.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Empties the thread's queue and returns at once when nothing is waiting, so it can stand between
// two clock readings.
void DispatchWaitingMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

int main() {
  const std::string path = (std::filesystem::temp_directory_path() / "limitup-grid-load-bench").string();
  {
    // The source table lives only in this block, so it is released before the loads are timed.
    auto table = MakeBoardTable();
    WriteTableHeader(*table);
    for (int32_t i = 1; i <= kRows; ++i) {
      table->InsertRow();
      table->SetCellData(i, 0, kDataText, i);
      // Six digits for every row: row 1 gives 601001, and row 9000 wraps to 601000.
      table->SetCellData(i, 1, kDataText, Text("60") + std::to_string(1000 + i % 9000));
      table->SetCellData(i, 3, kDataText, Text("stock ") + std::to_string(i));
      table->SetCellData(i, 7, kDataText, Text("a reason of some length for the stock's surge"));
    }
    if (!table->SaveToFile(path)) {
      std::fputs("grid_load_bench: the table file could not be written\n", stderr);
      return 1;
    }
  }
  // STATIC is a system class, so no window class needs registering. The window is visible so that
  // the grid in it has something to repaint.
  HWND parent = CreateWindowExW(0, L"STATIC", L"grid load", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 600, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  auto model = MakeBoardTable();
  Win32GridControl grid(model, parent, 1, 0, 0, 880, 560);
  // Clears what creating the windows left in the queue, so that the first round does not pay for
  // it.
  DispatchWaitingMessages();
  std::vector<double> load_ms, messages_ms;
  for (int round = 0; round <= kRounds; ++round) {  // round 0 warms up
    Clock::time_point start = Clock::now();
    // Every round loads into the same model. The count must be 20,005 each time, the inserted rows
    // and five more, so a load that added to the old rows would fail here.
    if (!model->LoadFromFile(path) || model->RowCount() != kRows + 5) {
      std::fputs("grid_load_bench: the table file did not load\n", stderr);
      return 1;
    }
    Clock::time_point loaded = Clock::now();
    // UpdateWindow sends a pending paint straight to the window procedure, so the repaint falls
    // before the second clock reading.
    UpdateWindow(grid.hwnd());
    DispatchWaitingMessages();
    Clock::time_point shown = Clock::now();
    if (round == 0) continue;
    load_ms.push_back(Milliseconds(loaded - start));
    messages_ms.push_back(Milliseconds(shown - loaded));
  }
  // Child windows are destroyed with their parent; the grid object itself lasts until main
  // returns.
  DestroyWindow(parent);
  std::filesystem::remove(path);
  std::printf(
      "LoadFromFile of %d rows into the shown grid control, median of %d: %.1f ms (best %.1f ms), then %.1f ms of "
      "messages; target under %.0f ms\n",
      kRows, kRounds, Median(load_ms), *std::min_element(load_ms.begin(), load_ms.end()), Median(messages_ms),
      kTargetMs);
  // The target is only printed: a slow run also exits with 0, and 1 means the file could not be
  // written or loaded.
  return 0;
}
