// Table files made from the format's own numbers, for tests and benchmarks
// of files the writer would never make.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct CraftedCounts {
  int32_t rows = 0, columns = 0;
  int32_t merged = 0, contents = 0, states = 0;  // record counts
};

// A version-6 file: the header, a settings block holding `counts` and zeros
// elsewhere, a height or width of 24 for every row and column, then `records`
// as they are.
std::string CraftedTableFile(const CraftedCounts& counts, std::string_view records = {});
