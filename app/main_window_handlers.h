// The handlers the main window binds to its three controls, on every platform.
#pragma once

#include <functional>

struct MainWindowHandlers {
  std::function<void()> fetch_clicked;         // 按钮1
  std::function<void()> open_clicked;          // 按钮2
  std::function<void()> table_double_clicked;  // 高级表格1
};
