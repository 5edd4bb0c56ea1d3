// The binary table file: encoding a grid as a version-6 file, decoding files of
// versions 1 to 6 into a grid, and saving and loading them at a GBK path.
// A save replaces the file atomically; a failed one leaves the old file as it was.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "grid/byte_io.h"
#include "grid/grid_model.h"
#include "grid/table_records.h"
#include "platform/atomic_file.h"

struct TableLoadResult {
  bool ok = false;
  bool grid_changed = false;  // false when the file was rejected before the grid was touched
  std::string error;          // why the file was refused, in English, empty on success
};

// Largest grid a file may describe (rows times columns), so that a damaged
// count cannot make the reader allocate without bound.
constexpr int64_t kMaxTableCells = 2'000'000;

std::string EncodeTableFile(const GridModel& grid);
// Encodes into `out`, replacing what it held, with the cell records of
// `records`, which must be up to date with `grid`.
void EncodeTableFile(const GridModel& grid, const TableRecords& records, ByteWriter& out);
TableLoadResult DecodeTableFile(std::string_view data, GridModel& grid);

bool SaveTableFile(const GridModel& grid, const Text& path, const WriteFault* fault = nullptr);
TableLoadResult LoadTableFile(GridModel& grid, const Text& path);

// Header and record counts of a file, for people looking at one.
struct TableFileSummary {
  int32_t version = 0;
  size_t size = 0;
  // Records of the column-type, merged-range, content, font, background,
  // text-colour, format, diagonal, inset, masked, state, row-formula and
  // column-total sections, in file order (-1 where the version has no section).
  std::array<int32_t, 13> counts{};
};
TableFileSummary SummariseTableFile(std::string_view data);
