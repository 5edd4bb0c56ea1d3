// Writes the fuzzers' seed files. The table reader's: a realistic table saved
// by the writer, in every version the reader accepts, a grid using every
// optional section, a grid of many merged ranges that each cover it, which
// once took seconds, and sparse grids with a merged range over them, one at
// the cell limit. The reply path's: replies at the JSON grammar's size
// limits and one step over each.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/board_table.h"
#include "grid/grid_model.h"
#include "platform/encoding.h"
#include "tests/support/large_replies.h"
#include "tests/support/old_table_files.h"

namespace {

// The board's own table with one stock in it.
GridModel BoardLikeGrid() {
  GridModel g = *MakeBoardTable();
  WriteTableHeader(g);
  g.InsertRow();
  g.SetCellData(1, 1, kDataText, Gbk("600519"));
  g.SetCellData(1, 3, kDataText, Gbk("贵州茅台"));
  return g;
}

GridModel EverySectionGrid() {
  GridModel g = BoardLikeGrid();
  g.column_types().push_back({4, kColumnList, "ab", "cd", 0, 0, {"x", "y"}});
  g.merged_ranges().push_back({2, 2, 2, 2, 3, 3});
  g.row_formulas().push_back({1, 2, 3, 4});
  g.column_totals().push_back({5, 1, 3, 4});
  Cell& cell = g.MutableCellAt(2, 4);
  cell.font.weight = 700;
  cell.background = 0x112233;
  cell.text_colour = 0x445566;
  cell.diagonal = 1;
  cell.picture_inset = 4;
  cell.masked = 1;
  cell.check = 1;
  return g;
}

// Every range covers the whole grid, as in a crafted file that made loading quadratic.
GridModel OverlappingRangesGrid() {
  Table t;
  t.SetRowCount(300);
  t.SetColumnCount(300);
  for (int32_t i = 0; i < 200; ++i) t.merged_ranges.push_back({i, i, 0, 0, 299, 299});
  GridModel g;
  g.AdoptTable(std::move(t));
  return g;
}

// A sparse grid of `rows` x `columns` with a merged range over all of it and
// a few texts: at the cell limit, its file is a few kilobytes.
GridModel SparseGrid(int32_t rows, int32_t columns) {
  Table t;
  t.SetRowCount(rows);
  t.SetColumnCount(columns);
  t.merged_ranges.push_back({1, 1, 0, 0, rows - 1, columns - 1});
  t.MutableCellAt(rows - 1, columns - 1).text = "last";
  t.MutableCellAt(rows / 2, 0).text = "middle";
  GridModel g;
  g.AdoptTable(std::move(t));
  return g;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-fuzz-seeds TABLE_FOLDER REPLY_FOLDER\n");
    return 2;
  }
  int n = 0;
  for (const GridModel& grid :
       {BoardLikeGrid(), EverySectionGrid(), OverlappingRangesGrid(), SparseGrid(1400, 1400), SparseGrid(2048, 4096)}) {
    const std::string v6 = EncodeTableFile(grid);
    for (int version = 1; version <= 6; ++version) {
      std::ofstream(std::string(argv[1]) + "/seed-" + std::to_string(n++) + "-v" + std::to_string(version),
                    std::ios::binary)
          << (version == 6 ? v6 : DowngradeTableFile(v6, version));
    }
  }
  for (const LargeReply& reply : LargeReplies()) {
    std::ofstream(std::string(argv[2]) + "/large-" + std::to_string(n++) + ".json", std::ios::binary) << reply.json;
  }
  return 0;
}
