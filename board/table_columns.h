// The board table's eight columns: which one holds what, and their headers,
// for the download that writes the rows, the terminal link that reads the
// code and the window that writes the header row.
#pragma once

#include <cstdint>

constexpr int32_t kIndexColumn = 0;  // "序号", the row's number in the pool
constexpr int32_t kCodeColumn = 1;   // "股票代码", the stock's code of six digits
constexpr int32_t kDaysColumn = 2;   // "连板"
constexpr int32_t kNameColumn = 3;   // "股票名称"
constexpr int32_t kThemeColumn = 4;  // "题材"
constexpr int32_t kFirstTimeColumn = 5;
constexpr int32_t kLastTimeColumn = 6;
constexpr int32_t kReasonColumn = 7;
constexpr int32_t kColumnCount = 8;

// The header row's texts (UTF-8), column by column.
constexpr const char* kColumnHeaders[kColumnCount] = {"序号", "股票代码",     "连板",         "股票名称",
                                                      "题材", "首次涨停时间", "最后涨停时间", "涨停原因"};
