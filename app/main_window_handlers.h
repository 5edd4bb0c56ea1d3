// The handlers the main window binds to its three controls, on every platform.
#pragma once

#include <cstdint>
#include <functional>

struct MainWindowHandlers {
  std::function<void()> fetch_clicked;  // 按钮1
  std::function<void()> open_clicked;   // 按钮2
  // 高级表格1, with the data row under the pointer (-1 when it is on none).
  std::function<void(int32_t row)> table_double_clicked;
};
