// The per-cell records of the table file (cell contents, fonts, colours,
// formats, diagonals, insets, masked flags and state words), encoded row by row
// and kept between saves, so that a save encodes again only the changed rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grid/byte_io.h"
#include "grid/grid_types.h"

class GridModel;

class TableRecords {
 public:
  // The record sections in file order.
  enum Section { kContents, kFonts, kBackgrounds, kTextColours, kFormats, kDiagonals, kInsets, kMasked, kStates };
  static constexpr int kSectionCount = 9;

  // Brings the records up to the grid's cells. Rows before `first_changed_row`
  // are taken as unchanged since the last update, unless the grid's column
  // count or the grid-wide values that decide a cell's records changed since.
  void Update(const GridModel& grid, int32_t first_changed_row);

  int32_t count(Section section) const;
  std::string_view bytes(Section section) const;

 private:
  struct Records {
    ByteWriter bytes;
    std::vector<size_t> row_end;     // end of each row's records in `bytes`
    std::vector<int32_t> count_end;  // records up to the end of each row
  };

  void EncodeRow(const GridModel& grid, int32_t row);

  std::array<Records, kSectionCount> sections_;
  int32_t rows_ = 0;
  int32_t columns_ = -1;
  uint32_t cell_background_ = 0;
  uint32_t cell_text_colour_ = 0;
  LogFont default_font_;
};
