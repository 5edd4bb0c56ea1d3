/*
 * Builds a table like one the board fills from a download, but from fixed values: the header
 * first, then rows numbered from 1, because the header has row 0.
 */
#include "tests/support/downloaded_table.h"

#include "app/board_table.h"
#include "platform/encoding.h"

std::shared_ptr<GridModel> DownloadedTable(int stocks) {
  auto t = MakeBoardTable();
  WriteTableHeader(*t);
  for (int i = 1; i <= stocks; ++i) {
    t->InsertRow();
    t->SetCellData(i, 0, kDataText, i);
    t->SetCellData(i, 1, kDataText, Text("60051" + std::to_string(i)));
    t->SetCellData(i, 2, kDataText, Text("2"));
    t->SetCellData(i, 3, kDataText, Gbk("贵州茅台"));
    // Row 2 gets an empty text, so two or more stocks give one blank cell.
    t->SetCellData(i, 4, kDataText, i == 2 ? Text() : Gbk("白酒"));
    t->SetCellData(i, 5, kDataText, Text("2023/11/14 09:25:00"));
    t->SetCellData(i, 6, kDataText, Text("2023/11/14 09:31:12"));
    t->SetCellData(i, 7, kDataText, Gbk("业绩超预期，机构资金\t大举买入"));
  }
  return t;
}
