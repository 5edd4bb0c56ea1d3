/*
 * Fills a board table with the requested number of rows below its header. The texts depend only on
 * the row number, so equal counts get equal rows.
 */
#include "bench/realistic_table.h"

#include "app/board_table.h"
#include "platform/encoding.h"

std::shared_ptr<GridModel> RealisticTable(int rows) {
  auto t = MakeBoardTable();
  WriteTableHeader(*t);
  const Text names[] = {Gbk("贵州茅台"), Gbk("宁德时代"), Gbk("中际旭创"), Gbk("赛力斯")};
  const Text reason = Gbk("公司与头部云厂商签订算力服务框架协议，合同金额预计超过上年营收，市场资金关注度快速提升。");
  for (int i = 1; i <= rows; ++i) {
    t->InsertRow();
    t->SetCellData(i, 0, kDataText, i);
    t->SetCellData(i, 1, kDataText, Text("60") + std::to_string(1000 + i % 9000));
    t->SetCellData(i, 2, kDataText, std::to_string(1 + i % 10));
    t->SetCellData(i, 3, kDataText, names[i % 4]);
    t->SetCellData(i, 4, kDataText, Gbk("算力租赁"));
    t->SetCellData(i, 5, kDataText, Text("2026/12/21 09:25:00"));
    t->SetCellData(i, 6, kDataText, Text("2026/12/21 10:31:12"));
    Text r = reason;
    while (r.size() < static_cast<size_t>(50 + (i * 37) % 250)) r += reason;
    // Lengths run from 50 to 299 bytes: row 1 gets 50 + 37 = 87, row 7 wraps to 50 + 9 = 59.
    r.resize(50 + (i * 37) % 250);
    t->SetCellData(i, 7, kDataText, r);
  }
  return t;
}
