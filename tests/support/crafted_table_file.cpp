#include "tests/support/crafted_table_file.h"

#include "grid/byte_io.h"

std::string CraftedTableFile(const CraftedCounts& counts, std::string_view records) {
  ByteWriter w;
  w.Raw("EGRD");
  w.Int(6);
  w.Int(0);                      // the two reserved 16-bit fields
  w.Int(counts.rows);            // settings offset 0
  w.Int(counts.columns);         // 4
  w.Raw(std::string(80, '\0'));  // 8 to 87, no column types
  w.Int(counts.merged);          // 88
  w.Int(counts.contents);        // 92
  w.Raw(std::string(28, '\0'));  // 96 to 123: fonts to masked
  w.Int(counts.states);          // 124
  w.Raw(std::string(464 - 128, '\0'));
  for (int64_t i = 0; i < static_cast<int64_t>(counts.rows) + counts.columns; ++i) w.Int(24);
  w.Raw(records);
  return std::move(w.bytes());
}
