// The Win32 grid control in a real window under the system's window manager:
// its painting, pointer, keys, scroll bars and in-place editor.
#include "grid/grid_control_win32.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/board_table.h"
#include "platform/encoding.h"

namespace {

// Delivers every queued message, as a message loop would.
void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

class GridControlTest : public testing::Test {
 protected:
  // One parent for the suite: Wine takes seconds to destroy a top-level
  // window when no window manager runs.
  static void SetUpTestSuite() {
    parent_ = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 900, 500, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  }
  static void TearDownTestSuite() { DestroyWindow(parent_); }

  void SetUp() override {
    ASSERT_NE(parent_, nullptr);
    model_ = MakeBoardTable();
    WriteTableHeader(*model_);  // columns 60, 70, 50, 70, 80, 150, 150, 2000; rows 24
    grid_ = std::make_unique<GridControl>(model_, parent_, 1, 0, 0, 800, 400);
    ASSERT_NE(grid_->hwnd(), nullptr);
    grid_->SetDoubleClickHandler([this](int x, int y, int keys) {
      handler_calls_++;
      handler_point_ = {x, y};
      handler_keys_ = keys;
      editor_open_in_handler_ = grid_->IsEditing();
      cursor_row_in_handler_ = model_->GetCursorRow();
      return verdict_;
    });
    Pump();
  }
  void TearDown() override {
    grid_.reset();
    Pump();
  }
  HWND hwnd() { return grid_->hwnd(); }
  // A left click, then a second one that the system reports as a double-click.
  void DoubleClick(int x, int y, WPARAM keys = 0) {
    SendMessageA(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON | keys, At(x, y));
    SendMessageA(hwnd(), WM_LBUTTONUP, keys, At(x, y));
    SendMessageA(hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON | keys, At(x, y));
    SendMessageA(hwnd(), WM_LBUTTONUP, keys, At(x, y));
    Pump();
  }
  void Key(WPARAM key) {
    SendMessageA(hwnd(), WM_KEYDOWN, key, 0);
    Pump();
  }
  COLORREF PixelAt(int x, int y) {
    RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = GetDC(hwnd());
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd(), dc);
    return c;
  }

  static inline HWND parent_ = nullptr;
  std::shared_ptr<GridModel> model_;
  std::unique_ptr<GridControl> grid_;
  std::optional<bool> verdict_;
  int handler_calls_ = 0;
  POINT handler_point_{};
  int handler_keys_ = -1;
  bool editor_open_in_handler_ = true;
  int cursor_row_in_handler_ = -2;
};

TEST_F(GridControlTest, PaintsTheModelWithItsColours) {
  model_->SetFocusCell(1, 1);
  struct Case {
    const char* where;
    int x, y;
    COLORREF colour;
  } cases[] = {
      {"fixed header cell", 30, 12, GetSysColor(COLOR_BTNFACE)},
      {"fixed column cell", 30, 36 + 24, GetSysColor(COLOR_BTNFACE)},
      {"data cell, the grid's cell background 0xFF8080", 150, 60, RGB(0x80, 0x80, 0xFF)},
      {"vertical grid line, the right edge of column 2", 179, 60, RGB(0xC0, 0xC0, 0xC0)},
      {"horizontal grid line, the bottom edge of row 2", 150, 71, RGB(0xC0, 0xC0, 0xC0)},
      {"focus frame around cell (1, 1)", 61, 36, RGB(0, 0, 0)},
      {"below the last row", 150, 200, GetSysColor(COLOR_WINDOW)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    EXPECT_EQ(PixelAt(c.x, c.y), c.colour);
  }
  model_->MutableCellAt(2, 2).background = 0x00FF00;
  model_->NotifyChanged();
  EXPECT_EQ(PixelAt(150, 60), RGB(0, 0xFF, 0));
}

TEST_F(GridControlTest, DoubleClickRunsTheHandlerFirstThenTheEditor) {
  model_->SetCellData(3, 5, kDataText, Text("x"));
  const int x = 60 + 70 + 50 + 70 + 80 + 20, y = 24 * 3 + 12;  // cell (3, 5)
  DoubleClick(x, y, MK_CONTROL | MK_SHIFT);
  EXPECT_EQ(handler_calls_, 1);
  EXPECT_EQ(handler_point_.x, x);
  EXPECT_EQ(handler_point_.y, y);
  EXPECT_EQ(handler_keys_, 1 | 2);
  EXPECT_EQ(cursor_row_in_handler_, 3);  // the first click of the pair put the focus there
  EXPECT_FALSE(editor_open_in_handler_);
  ASSERT_TRUE(grid_->IsEditing());

  HWND editor = grid_->editor();
  char text[16] = {};
  GetWindowTextA(editor, text, sizeof text);
  EXPECT_STREQ(text, "x");
  SetWindowTextA(editor, Gbk("改").c_str());
  SendMessageA(editor, WM_KEYDOWN, VK_RETURN, 0);
  Pump();
  EXPECT_FALSE(grid_->IsEditing());
  EXPECT_FALSE(IsWindow(editor));
  EXPECT_EQ(model_->CellAt(3, 5).text, Gbk("改"));
  EXPECT_TRUE(model_->CellAt(3, 5).state & kStateModified);
}

TEST_F(GridControlTest, EscCancelsTheEditorAndTheFocusLeavingItCommits) {
  model_->SetCellData(2, 1, kDataText, Text("600519"));
  model_->SetFocusCell(2, 1);
  ASSERT_TRUE(grid_->StartEditing());
  SetWindowTextA(grid_->editor(), "000001");
  SendMessageA(grid_->editor(), WM_KEYDOWN, VK_ESCAPE, 0);
  Pump();
  EXPECT_FALSE(grid_->IsEditing());
  EXPECT_EQ(model_->CellAt(2, 1).text, "600519");

  ASSERT_TRUE(grid_->StartEditing());
  SetWindowTextA(grid_->editor(), "000001");
  SetFocus(parent_);
  Pump();
  EXPECT_FALSE(grid_->IsEditing());
  EXPECT_EQ(model_->CellAt(2, 1).text, "000001");
}

TEST_F(GridControlTest, NoEditorOnReadOnlyCellsOrWhenTheHandlerRefuses) {
  DoubleClick(60 + 70 + 20, 24 * 2 + 12);  // (2, 2): the 连板 column is read-only
  EXPECT_EQ(handler_calls_, 1);
  EXPECT_FALSE(grid_->IsEditing());

  verdict_ = false;
  DoubleClick(60 + 20, 24 * 2 + 12);  // (2, 1)
  EXPECT_EQ(handler_calls_, 2);
  EXPECT_FALSE(grid_->IsEditing());

  verdict_ = true;
  DoubleClick(60 + 20, 24 * 2 + 12);
  EXPECT_TRUE(grid_->IsEditing());
}

TEST_F(GridControlTest, DeleteClearsOnlyEditableCells) {
  model_->SetCellData(1, 1, kDataText, Text("600519"));
  model_->SetCellData(1, 2, kDataText, Text("3"));
  model_->SetFocusCell(1, 2);
  Key(VK_DELETE);
  EXPECT_EQ(model_->CellAt(1, 2).text, "3");
  Key(VK_LEFT);
  Key(VK_DELETE);
  EXPECT_EQ(model_->CellAt(1, 1).text, "");
}

TEST_F(GridControlTest, DraggingAHeaderDividerResizesTheColumn) {
  SendMessageA(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, At(130 + 1, 12));  // right edge of column 1
  EXPECT_EQ(GetCapture(), hwnd());
  SendMessageA(hwnd(), WM_MOUSEMOVE, MK_LBUTTON, At(130 + 26, 12));
  SendMessageA(hwnd(), WM_LBUTTONUP, 0, At(130 + 26, 12));
  EXPECT_EQ(model_->ColumnWidth(1), 95);
  EXPECT_NE(GetCapture(), hwnd());
  EXPECT_EQ(model_->GetCursorRow(), -1);  // grabbing a divider does not move the focus
}

TEST_F(GridControlTest, KeysMoveTheFocusAndCtrlCCopiesTheCell) {
  model_->SetCellData(1, 1, kDataText, Gbk("贵州茅台"));
  Key(VK_DOWN);
  EXPECT_EQ(model_->FocusRow(), 1);
  EXPECT_EQ(model_->FocusColumn(), 1);

  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  Key('C');
  Key(VK_END);
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
  EXPECT_EQ(model_->FocusRow(), 4);
  EXPECT_EQ(model_->FocusColumn(), 7);

  ASSERT_TRUE(OpenClipboard(hwnd()));
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(data, nullptr);
  std::u16string copied(static_cast<const char16_t*>(GlobalLock(data)));
  GlobalUnlock(data);
  CloseClipboard();
  EXPECT_EQ(copied, u"贵州茅台");
}

TEST_F(GridControlTest, ScrollBarsFollowTheTableAndMoveTheView) {
  for (int i = 0; i < 45; ++i) model_->InsertRow();  // 50 rows: 1200 pixels
  Pump();
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(hwnd(), SB_VERT, &info));
  RECT client;
  GetClientRect(hwnd(), &client);
  EXPECT_EQ(info.nPage, static_cast<UINT>(client.bottom));
  EXPECT_EQ(info.nMax - static_cast<int>(info.nPage) + 1, 1200 - client.bottom);

  SendMessageA(hwnd(), WM_VSCROLL, SB_LINEDOWN, 0);
  SendMessageA(hwnd(), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(GetScrollPos(hwnd(), SB_VERT), 48);
  // Scrolled by two rows, the third data row is drawn under the header: a click there focuses row 3.
  SendMessageA(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, At(100, 24 + 5));
  SendMessageA(hwnd(), WM_LBUTTONUP, 0, At(100, 24 + 5));
  EXPECT_EQ(model_->GetCursorRow(), 3);

  SendMessageA(hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);  // three rows down
  EXPECT_EQ(GetScrollPos(hwnd(), SB_VERT), 48 + 3 * 24);
  SendMessageA(hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(GetScrollPos(hwnd(), SB_VERT), 48);

  SendMessageA(hwnd(), WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(GetScrollPos(hwnd(), SB_VERT), 1200 - client.bottom);
  Key(VK_HOME);  // the focus row stays 3 and comes back into view
  EXPECT_EQ(GetScrollPos(hwnd(), SB_VERT), 3 * 24 - 24);

  model_->SetRowCount(5);  // a shorter table reloaded: the view comes back within it
  Pump();
  EXPECT_EQ(GetScrollPos(hwnd(), SB_VERT), 0);
}

}  // namespace
