// The Win32 main window in a real session of the system's window manager:
// its stored settings, the layout rule on every size change, the buttons, and
// the keyboard rules every message loop of the thread keeps.
#include "app/main_window_win32.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/encoding.h"
#include "platform/win32/chinese_font_win32.h"
#include "platform/win32/wide_text_win32.h"
#include "tests/support/win32_desktop.h"

namespace {

// Delivers queued messages as a message loop would; true once the quit message came.
bool Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) return true;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return false;
}

RECT ClientRectOf(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

SIZE OuterSize(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return {r.right - r.left, r.bottom - r.top};
}

SIZE ClientSize(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  return {r.right, r.bottom};
}

// The layout rule's size for the window's outer size, cut to end 8 pixels
// inside its client area.
SIZE FittedTableSize(HWND window) {
  SIZE outer = OuterSize(window), client = ClientSize(window);
  return {std::max(0L, std::min(outer.cx - 20, client.cx - 16)), std::max(0L, std::min(outer.cy - 52, client.cy - 64))};
}

std::wstring TextOf(HWND window) {
  wchar_t text[64] = {};
  return std::wstring(text, static_cast<size_t>(GetWindowTextW(window, text, 64)));
}

class Win32MainWindowTest : public testing::Test {
 protected:
  // One window for the suite: Wine takes seconds to destroy a top-level
  // window when no window manager runs. Each test leaves it as it found it.
  static void SetUpTestSuite() {
    if (NoDesktopReason()) return;
    MainWindowHandlers handlers;
    handlers.fetch_clicked = [] { ++fetches_; };
    handlers.open_clicked = [] { ++opens_; };
    handlers.table_double_clicked = [](int32_t row) {
      ++double_clicks_;
      double_clicked_row_ = row;
    };
    window_ = new Win32MainWindow(std::move(handlers));
    loaded_ = window_->Load();
    Pump();
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }
  void SetUp() override {
    if (std::optional<std::string> reason = NoDesktopReason()) GTEST_SKIP() << *reason;
    if (std::optional<UINT> code_page = RequestedAnsiCodePage()) {
      ASSERT_EQ(GetACP(), *code_page) << "the run's locale gives another ANSI code page";
    }
    ASSERT_TRUE(loaded_);
    ASSERT_TRUE(IsWindow(window_->hwnd()));
    fetches_ = opens_ = double_clicks_ = 0;
  }
  // Posts a key press to the focused control, as the keyboard would.
  bool PressKey(WPARAM key) {
    PostMessageA(GetFocus(), WM_KEYDOWN, key, 1);
    PostMessageA(GetFocus(), WM_KEYUP, key, 1 | 0xC0000000);
    return Pump();
  }

  static inline Win32MainWindow* window_ = nullptr;
  static inline bool loaded_ = false;
  static inline int fetches_ = 0, opens_ = 0, double_clicks_ = 0;
  static inline int32_t double_clicked_row_ = -2;
};

TEST_F(Win32MainWindowTest, StartsAsItsStoredDescriptionSays) {
  HWND w = window_->hwnd();
  RECT outer;
  GetWindowRect(w, &outer);
  EXPECT_EQ(outer.right - outer.left, 958);
  EXPECT_EQ(outer.bottom - outer.top, 423);
  EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - 958) / 2);
  EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - 423) / 2);
  EXPECT_EQ(GetWindowTextLengthA(w), 0);
  const LONG style = GetWindowLongA(w, GWL_STYLE), ex_style = GetWindowLongA(w, GWL_EXSTYLE);
  for (LONG bit : {WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX, WS_VISIBLE}) {
    EXPECT_EQ(style & bit, bit) << std::hex << bit;
  }
  EXPECT_TRUE(ex_style & WS_EX_CLIENTEDGE);
  EXPECT_FALSE(ex_style & WS_EX_TOPMOST);
  EXPECT_EQ(GetWindow(w, GW_OWNER), nullptr);
  EXPECT_TRUE(IsWindowEnabled(w));

  struct Control {
    HWND hwnd;
    RECT rect;
    const char* text;
  } controls[] = {
      {window_->fetch_button(), {8, 8, 8 + 80, 8 + 32}, "按钮"},
      {window_->open_button(), {504, 8, 504 + 136, 8 + 40}, "打开表格"},
      {window_->table()->hwnd(),
       {8, 56, 8 + FittedTableSize(w).cx, 56 + FittedTableSize(w).cy},
       ""},  // fitted by the layout rule
  };
  for (const Control& c : controls) {
    SCOPED_TRACE(c.text);
    RECT r = ClientRectOf(c.hwnd);
    EXPECT_EQ(r.left, c.rect.left);
    EXPECT_EQ(r.top, c.rect.top);
    EXPECT_EQ(r.right, c.rect.right);
    EXPECT_EQ(r.bottom, c.rect.bottom);
    EXPECT_EQ(TextOf(c.hwnd), WideFromUtf8(c.text));  // as the window system shows it
    EXPECT_TRUE(IsWindowVisible(c.hwnd) && IsWindowEnabled(c.hwnd));
    EXPECT_TRUE(GetWindowLongA(c.hwnd, GWL_STYLE) & WS_TABSTOP);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(c.hwnd, WM_GETFONT, 0, 0)), ChineseGuiFont());
  }
  for (HWND button : {window_->fetch_button(), window_->open_button()}) {
    EXPECT_EQ(SendMessageA(button, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, 0);  // neither is the default
  }

  GridModel& t = *window_->table_model();
  EXPECT_EQ(t.RowCount(), 5);
  EXPECT_EQ(t.CellAt(0, 7).text, Gbk("涨停原因"));
  EXPECT_EQ(t.GetCursorRow(), -1);

  HICON icon = reinterpret_cast<HICON>(SendMessageA(w, WM_GETICON, ICON_BIG, 0));
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP colour{};
  GetObjectA(info.hbmColor, sizeof colour, &colour);
  EXPECT_EQ(colour.bmWidth, 64);
  EXPECT_EQ(colour.bmHeight, 64);
  EXPECT_EQ(colour.bmBitsPixel, 32);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
}

TEST_F(Win32MainWindowTest, TheTableFollowsResizeMinimiseMaximiseAndRestore) {
  HWND w = window_->hwnd(), table = window_->table()->hwnd();
  auto expect_fitted = [&] {
    SIZE fitted = FittedTableSize(w), now = OuterSize(table);
    EXPECT_EQ(now.cx, fitted.cx);
    EXPECT_EQ(now.cy, fitted.cy);
    // The whole table, scroll bars included, lies inside the client area.
    RECT r = ClientRectOf(table);
    EXPECT_LE(r.right, ClientSize(w).cx);
    EXPECT_LE(r.bottom, ClientSize(w).cy);
  };
  SetWindowPos(w, nullptr, 0, 0, 1200, 600, SWP_NOMOVE | SWP_NOZORDER);
  Pump();
  expect_fitted();
  EXPECT_LE(OuterSize(table).cx, 1180);
  EXPECT_LT(OuterSize(table).cy, 548);  // the outer size alone would reach below the client area
  const SIZE before = OuterSize(table);

  ShowWindow(w, SW_MINIMIZE);
  Pump();
  // The minimised window's outer size is the small iconic one and it has no
  // client area: the table's sizes are written as 0.
  SIZE iconic = OuterSize(w);
  ASSERT_LT(iconic.cy, 52);
  EXPECT_EQ(OuterSize(table).cy, 0);
  EXPECT_EQ(OuterSize(table).cx, FittedTableSize(w).cx);

  ShowWindow(w, SW_RESTORE);
  Pump();
  EXPECT_EQ(OuterSize(table).cx, before.cx);
  EXPECT_EQ(OuterSize(table).cy, before.cy);

  ShowWindow(w, SW_MAXIMIZE);
  Pump();
  EXPECT_GT(OuterSize(w).cx, 1200);
  expect_fitted();

  ShowWindow(w, SW_RESTORE);
  SetWindowPos(w, nullptr, 0, 0, 958, 423, SWP_NOMOVE | SWP_NOZORDER);
  Pump();
  expect_fitted();
}

TEST_F(Win32MainWindowTest, ButtonsAndTheTableRunTheirHandlers) {
  SendMessageA(window_->fetch_button(), BM_CLICK, 0, 0);
  SendMessageA(window_->open_button(), BM_CLICK, 0, 0);
  HWND table = window_->table()->hwnd();
  SendMessageA(table, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 36));
  SendMessageA(table, WM_LBUTTONUP, 0, MAKELPARAM(100, 36));
  SendMessageA(table, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(100, 36));
  Pump();
  EXPECT_EQ(fetches_, 1);
  EXPECT_EQ(opens_, 1);
  EXPECT_EQ(double_clicks_, 1);
  EXPECT_EQ(double_clicked_row_, 1);
  EXPECT_TRUE(window_->table()->IsEditing());  // the handler let the grid go on
  SendMessageA(window_->table()->editor(), WM_KEYDOWN, VK_ESCAPE, 0);
  Pump();
}

// The double-click acts on the row under the pointer, on any column, whatever
// cell had the focus; off the data rows it acts on none.
TEST_F(Win32MainWindowTest, DoubleClickActsOnTheRowUnderThePointer) {
  struct Case {
    const char* name;
    POINT focus_click;  // the click before, elsewhere
    POINT double_click;
    int32_t row;
  } cases[] = {
      {"序号 of row 4 after row 2's code", {95, 24 * 2 + 12}, {30, 24 * 4 + 12}, 4},
      {"序号 of row 1 after row 3's theme", {300, 24 * 3 + 12}, {30, 24 * 1 + 12}, 1},
      {"the code of row 3 after row 1's code", {95, 24 * 1 + 12}, {95, 24 * 3 + 12}, 3},
      {"the read-only name of row 2", {95, 24 * 4 + 12}, {215, 24 * 2 + 12}, 2},
      {"the header row", {95, 24 * 2 + 12}, {95, 12}, -1},
      {"the header's 序号", {95, 24 * 2 + 12}, {30, 12}, -1},
      {"below the last row", {95, 24 * 2 + 12}, {95, 24 * 5 + 12}, -1},
  };
  HWND table = window_->table()->hwnd();
  auto click = [table](UINT message, POINT at) {
    SendMessageA(table, message, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageA(table, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double_clicks_ = 0;
    double_clicked_row_ = -2;
    click(WM_LBUTTONDOWN, c.focus_click);
    click(WM_LBUTTONDOWN, c.double_click);
    click(WM_LBUTTONDBLCLK, c.double_click);
    Pump();
    EXPECT_EQ(double_clicks_, 1);
    EXPECT_EQ(double_clicked_row_, c.row);
    if (window_->table()->IsEditing()) SendMessageA(window_->table()->editor(), WM_KEYDOWN, VK_ESCAPE, 0);
    Pump();
  }
}

TEST_F(Win32MainWindowTest, TabMovesTheFocusEnterAndF1DoNothing) {
  SetFocus(window_->fetch_button());
  EXPECT_FALSE(PressKey(VK_TAB));
  EXPECT_EQ(GetFocus(), window_->open_button());
  EXPECT_FALSE(PressKey(VK_TAB));
  EXPECT_EQ(GetFocus(), window_->table()->hwnd());
  EXPECT_FALSE(PressKey(VK_TAB));
  EXPECT_EQ(GetFocus(), window_->fetch_button());

  EXPECT_FALSE(PressKey(VK_RETURN));
  EXPECT_EQ(GetFocus(), window_->fetch_button());
  EXPECT_FALSE(PressKey(VK_F1));
  EXPECT_EQ(fetches_, 0);
  EXPECT_TRUE(IsWindow(window_->hwnd()));
}

// Last of the suite (tests run in their order here): it closes the shared window.
TEST_F(Win32MainWindowTest, EscClosesTheEditorFirstThenTheWindow) {
  GridModel& t = *window_->table_model();
  t.SetFocusCell(1, 1);
  ASSERT_TRUE(window_->table()->StartEditing());
  ASSERT_EQ(GetFocus(), window_->table()->editor());
  EXPECT_FALSE(PressKey(VK_ESCAPE));
  EXPECT_FALSE(window_->table()->IsEditing());
  EXPECT_TRUE(IsWindow(window_->hwnd()));
  EXPECT_EQ(GetFocus(), window_->table()->hwnd());

  HWND w = window_->hwnd();
  EXPECT_TRUE(PressKey(VK_ESCAPE));  // the window is destroyed and the quit message posted
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(window_->hwnd(), nullptr);
  EXPECT_EQ(window_->table_model()->RowCount(), 5);  // the table outlives the window
}

}  // namespace
