/*
 * Reads and decodes the file again every 20 ms until it has the wanted rows or time runs out.
 */
#include "tests/support/table_file_wait.h"

#include <thread>

#include "grid/table_file.h"
#include "tests/support/temp_dir.h"

std::optional<GridModel> WaitForTable(const std::string& path, int rows, std::chrono::milliseconds timeout) {
  for (auto deadline = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < deadline;) {
    GridModel g;
    // A failed decode only means another try, as the program may still be writing.
    if (DecodeTableFile(ReadFileBytes(path), g).ok() && g.RowCount() == rows) return g;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}
