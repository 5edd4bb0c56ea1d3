// The Win32 grid control's in-place editor while a download rewrites the cell
// under it, with the board's double-click handler and a terminal window of
// this test on the desktop receiving the "Stock" message.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/board_table.h"
#include "board/terminal_link.h"
#include "grid/grid_control_win32.h"
#include "platform/encoding.h"
#include "tests/support/win32_desktop.h"

namespace {

// A top-level window the terminal link takes for the trading terminal; it
// keeps the code of every "Stock" message dispatched to it.
class TerminalWindow {
 public:
  TerminalWindow() {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = [](HWND window, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
      if (message == RegisterWindowMessageW(L"Stock")) received_.push_back(wparam);
      return DefWindowProcW(window, message, wparam, lparam);
    };
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"TdxW_MainFrame_Class";
    RegisterClassW(&window_class);
    window_ = CreateWindowExW(0, L"TdxW_MainFrame_Class", L"通达信金融终端", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                              nullptr, nullptr, window_class.hInstance, nullptr);
  }
  ~TerminalWindow() {
    DestroyWindow(window_);
    UnregisterClassW(L"TdxW_MainFrame_Class", GetModuleHandleW(nullptr));
  }
  HWND hwnd() const { return window_; }
  // The codes received since the last call.
  std::vector<WPARAM> Received() {
    Pump();
    return std::exchange(received_, {});
  }

 private:
  static inline std::vector<WPARAM> received_;
  HWND window_ = nullptr;
};

TEST(GridControlEditor, AnUntouchedEditorLeavesTheDownloadsCodeForTheTerminal) {
  if (std::optional<std::string> reason = NoDesktopReason()) GTEST_SKIP() << *reason;
  TerminalWindow terminal;
  ASSERT_NE(terminal.hwnd(), nullptr);
  HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 900, 500, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(parent, nullptr);
  auto table = MakeBoardTable();
  WriteTableHeader(*table);
  Board board{.table = table};
  std::vector<Text> boxes;
  board.services.show_message_box = [&](const Text& text, const Text&, MessageBoxIcon) { boxes.push_back(text); };
  {
    Win32GridControl grid(table, parent, 1, 0, 0, 800, 400);
    ASSERT_NE(grid.hwnd(), nullptr);
    grid.SetDoubleClickHandler([&](int x, int y, int) {
      OnTableDoubleClicked(board, grid.DataRowAt(x, y));
      return std::nullopt;
    });
    auto click = [&](int row, UINT second) {
      const LPARAM at = MAKELPARAM(60 + 35, 24 * row + 12);  // cell (row, 1), the code column
      SendMessageW(grid.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
      SendMessageW(grid.hwnd(), WM_LBUTTONUP, 0, at);
      if (second) {
        SendMessageW(grid.hwnd(), second, MK_LBUTTON, at);
        SendMessageW(grid.hwnd(), WM_LBUTTONUP, 0, at);
      }
      Pump();
    };
    table->SetCellData(2, 1, kDataText, Text("600001"));

    click(2, WM_LBUTTONDBLCLK);
    EXPECT_EQ(terminal.Received(), std::vector<WPARAM>{7600001});
    ASSERT_TRUE(grid.IsEditing());
    table->SetCellData(2, 1, kDataText, Text("000777"));  // a download's row 2 under the open editor
    Pump();
    click(4, 0);  // elsewhere: the editor closes
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(table->CellAt(2, 1).text, "000777");

    click(2, WM_LBUTTONDBLCLK);
    EXPECT_EQ(terminal.Received(), std::vector<WPARAM>{6000777});

    // Bytes that are not GBK come back from the editor's UTF-16 changed; an
    // editor the user did not type in writes nothing, so they stay.
    const Text not_gbk("\x81\x30\xff\x80x", 5);
    table->SetCellData(3, 1, kDataText, not_gbk);
    click(3, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(grid.IsEditing());
    click(4, 0);
    EXPECT_EQ(table->CellAt(3, 1).text, not_gbk);
    EXPECT_EQ(table->CellAt(3, 1).state & kStateModified, 0u);
    // A code without digits: nothing is sent, and the user is told.
    EXPECT_EQ(terminal.Received(), std::vector<WPARAM>{});
    EXPECT_EQ(boxes, std::vector<Text>{Gbk("该行没有股票代码！")});
  }
  DestroyWindow(parent);
  Pump();
}

}  // namespace
