// Hostile and large table files opened as the board's "打开表格" opens them:
// files that declare huge grids of blank cells, that hold a record for every
// cell, and that are larger than any table file. Each is opened in a process
// of its own (the benchmark runs itself), which prints the load's time, the
// memory it holds with the table loaded and at its peak (the file's bytes
// included), as multiples of the file's size, against a realistic 10,000-row
// table loaded the same way in the same run. Target: every file read in
// memory a small multiple of its size, every refused one at once and without
// reading it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/process_memory.h"
#include "bench/realistic_table.h"
#include "grid/byte_io.h"
#include "grid/grid_model.h"
#include "tests/support/crafted_table_file.h"

namespace {

using Clock = std::chrono::steady_clock;

// Opens the table file at `path` and prints how it went under `name`; false
// when it was read and `read` is false, or the other way round.
bool Open(const std::string& name, const std::string& path, bool read) {
  const double bytes = static_cast<double>(std::filesystem::file_size(path));
  const size_t before = ResidentBytes();
  const Clock::time_point start = Clock::now();
  GridModel grid;
  const TableLoadResult result = grid.LoadFromFile(path);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  const double held = (static_cast<double>(ResidentBytes()) - static_cast<double>(before)) / (1 << 20);
  const double peak = (static_cast<double>(PeakResidentBytes()) - static_cast<double>(before)) / (1 << 20);
  const double mb = bytes / (1 << 20);
  std::printf("%s (%.1f MB): %s in %.1f ms, %+.1f MB held (%.1f x the file), %+.1f MB at the peak (%.1f x)%s%s\n",
              name.c_str(), mb, result.ok() ? "read" : "refused", ms, held, held / mb, peak, peak / mb,
              result.ok() ? "" : ": ", result.status.reason().c_str());
  return result.ok() == read;
}

struct Case {
  const char* name;
  std::function<std::string()> bytes;
  uint64_t size;  // with zeros after the bytes
  bool read;
};

std::vector<Case> Cases() {
  auto records = [](int32_t count, const std::function<void(ByteWriter&, int32_t)>& record) {
    ByteWriter w;
    for (int32_t i = 0; i < count; ++i) record(w, i);
    return std::move(w.bytes());
  };
  auto range = [](ByteWriter& w, int32_t i) {
    for (int32_t v : {i, i, 0, 0, 1399, 1399}) w.Int(v);
  };
  auto tall = [](ByteWriter& w, int32_t) {
    for (int32_t v : {0, 0, 0, 0, 8388607, 0}) w.Int(v);
  };
  auto state = [](ByteWriter& w, int32_t i) {
    for (int32_t v : {i / 1024, i % 1024, 0x20}) w.Int(v);
  };
  auto text = [](ByteWriter& w, int32_t i) {
    for (int32_t v : {i / 1024, i % 1024, 2}) w.Int(v);
    w.Raw(std::string_view("x\0", 2));
    w.Int(0);  // check state
    w.Int(0);  // picture size
  };
  return {
      {"sizes alone, 2,097,152 x 4 blank cells", [] { return CraftedTableFile({.rows = 2097152, .columns = 4}); }, 0,
       true},
      {"sizes alone, 32 million cells declared", [] { return CraftedTableFile({.rows = 2097033, .columns = 16}); }, 0,
       false},
      {"1,400 x 1,400 blank cells under 400 merged ranges",
       [=] { return CraftedTableFile({.rows = 1400, .columns = 1400, .merged = 400}, records(400, range)); }, 0, true},
      {"a merged range over 8,388,608 x 1 blank cells",
       [=] { return CraftedTableFile({.rows = 8388608, .columns = 1, .merged = 1}, records(1, tall)); }, 0, true},
      {"a state record for each of 699,050 cells",
       [=] { return CraftedTableFile({.rows = 1024, .columns = 1024, .states = 699050}, records(699050, state)); }, 0,
       true},
      {"a one-byte text for each of 400,000 cells",
       [=] { return CraftedTableFile({.rows = 1024, .columns = 1024, .contents = 400000}, records(400000, text)); }, 0,
       true},
      {"a 5 x 8 table padded to the size limit", [] { return CraftedTableFile({.rows = 5, .columns = 8}); },
       uint64_t{256} << 20, true},
      {"one byte over the size limit", [] { return CraftedTableFile({.rows = 5, .columns = 8}); },
       (uint64_t{256} << 20) + 1, false},
      {"2 GB of zeros", [] { return std::string(); }, uint64_t{2} << 30, false},
  };
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "limitup-table-limits-bench";
  const std::string path = (folder / "table").string();
  if (argc == 2) {  // one case, in a process of its own
    const std::vector<Case> cases = Cases();
    const size_t i = std::stoul(argv[1]);
    if (i == cases.size()) return Open("anchor, a realistic 10,000-row table", path, true) ? 0 : 1;
    return Open(cases[i].name, path, cases[i].read) ? 0 : 1;
  }
  std::filesystem::create_directories(folder);
  const std::vector<Case> cases = Cases();
  bool as_expected = true;
  auto run = [&](size_t i) {
    as_expected = std::system(("\"" + std::string(argv[0]) + "\" " + std::to_string(i)).c_str()) == 0 && as_expected;
  };
  RealisticTable(10000)->SaveToFile(path);
  run(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string bytes = cases[i].bytes();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    // Zeros after the bytes, sparse where the system can.
    if (cases[i].size > bytes.size()) std::filesystem::resize_file(path, cases[i].size);
    run(i);
  }
  std::filesystem::remove_all(folder);
  std::printf("target: every file read in a small multiple of its size, every refused one at once\n");
  return as_expected ? 0 : 1;
}
