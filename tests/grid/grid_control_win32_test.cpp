// The Win32 grid control in a real window under the system's window manager:
// its painting, pointer, wheel, keys, scroll bars and in-place editor, and its
// Chinese texts whatever the system's ANSI code page.
#include "grid/grid_control_win32.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/board_table.h"
#include "platform/encoding.h"
#include "platform/win32/wide_text_win32.h"
#include "tests/support/win32_desktop.h"

namespace {

// Packs a client point the way mouse messages carry it: x in the low 16 bits of the LPARAM, y in
// the high 16.
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// The buffer is one character longer than the reported length because GetWindowTextW also writes a
// terminating null. Its return value leaves that null out, so the second resize cuts it off; an
// empty window gives an empty string.
std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// 32-bit pixels, 0x00RRGGBB, row by row from the top.
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  // Compares the sizes as well as the pixels, so a 2 by 3 image differs from a 3 by 2 one holding
  // the same six values.
  bool operator==(const Image&) const = default;
};

// Calls draw(dc) on a fresh bitmap of that size and gives back its pixels.
template <typename Draw>
Image DrawnImage(int width, int height, Draw draw) {
  BITMAPINFO info{};
  // The negative height makes the bitmap top-down, so the first pixel in memory is the top-left
  // one. At 32 bits a pixel the rows need no padding, which lets the whole image be read as one
  // run of width * height values.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  draw(dc);
  // GDI may hold drawing calls back in a batch. Reading the bitmap's memory directly without this
  // flush could miss the last of them.
  GdiFlush();
  const auto* first = static_cast<const uint32_t*>(bits);
  // The pixels are copied here because the memory behind bits belongs to the bitmap and goes away
  // with DeleteObject below.
  Image image{width, height, std::vector<uint32_t>(first, first + width * height)};
  // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return image;
}

// What differs from the image's top-left pixel, cut to its bounding box: the
// text drawn on a cell's background, wherever in the cell it stands.
Image Ink(const Image& image) {
  // Needs at least one pixel, and the top-left one must be plain background. Callers therefore
  // pass rectangles without grid lines and with a gap before the text.
  const uint32_t background = image.pixels[0];
  // The box starts inside out, so the first differing pixel sets all four sides. If no pixel
  // differs, right and bottom stay at -1, the size below is clamped to 0 by 0 and the copying
  // loops do not run.
  int left = image.width, top = image.height, right = -1, bottom = -1;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.pixels[y * image.width + x] == background) continue;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  Image ink{std::max(right - left + 1, 0), std::max(bottom - top + 1, 0), {}};
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) ink.pixels.push_back(image.pixels[y * image.width + x]);
  }
  return ink;
}

// Each test gets a fresh board table and a fresh 800 by 400 control inside the shared parent
// window. The tests send window messages to the control or its editor, or change the model, then
// call Pump() to dispatch what was queued before they check the model, the scroll position or the
// pixels. The double-click handler installed in SetUp records what it saw and answers with
// verdict_, which a test may set beforehand.
class GridControlTest : public testing::Test {
 protected:
  // One parent for the suite: Wine takes seconds to destroy a top-level
  // window when no window manager runs.
  static void SetUpTestSuite() {
    // Without a desktop parent_ stays null. The skip itself is reported by SetUp, for each test.
    if (NoDesktopReason()) return;
    parent_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 900, 500, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  }
  static void TearDownTestSuite() {
    if (parent_) DestroyWindow(parent_);
  }

  void SetUp() override {
    // GoogleTest still calls TearDown after a skip here, so TearDown has to cope with a null grid_
    // and a null parent_.
    if (std::optional<std::string> reason = NoDesktopReason()) GTEST_SKIP() << *reason;
    if (std::optional<UINT> code_page = RequestedAnsiCodePage()) {
      ASSERT_EQ(GetACP(), *code_page) << "the run's locale gives another ANSI code page";
    }
    ASSERT_NE(parent_, nullptr);
    model_ = MakeBoardTable();
    WriteTableHeader(*model_);  // columns 60, 70, 50, 70, 80, 150, 150, 2000; rows 24
    grid_ = std::make_unique<Win32GridControl>(model_, parent_, 1, 0, 0, 800, 400);
    ASSERT_NE(grid_->hwnd(), nullptr);
    // The handler stores the state at the moment of the call, which shows what the control had
    // done by then: whether an editor was open and where the focus row stood.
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
    // The control goes before the pump, so messages left by its destruction are dispatched now and
    // not during the next test.
    grid_.reset();
    if (parent_) Pump();
  }
  HWND hwnd() { return grid_->hwnd(); }
  // A left click, then a second one that the system reports as a double-click.
  void DoubleClick(int x, int y, WPARAM keys = 0) {
    // The system sends down, up, double-click, up: the double-click message takes the place of the
    // second button-down. MK_LBUTTON is set only in the messages where the button is held.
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
    // Forces the paint to finish before the read; an invalidated window would otherwise wait for
    // its next WM_PAINT and show old pixels.
    RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = GetDC(hwnd());
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd(), dc);
    return c;
  }
  // The pixels the grid shows in a rectangle of its client area.
  Image ScreenImage(RECT r) {
    RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC screen = GetDC(hwnd());
    Image image = DrawnImage(r.right - r.left, r.bottom - r.top, [&](HDC dc) {
      // Shifts the copy so that the rectangle's top-left corner becomes pixel (0, 0) of the image.
      BitBlt(dc, 0, 0, r.right - r.left, r.bottom - r.top, screen, r.left, r.top, SRCCOPY);
    });
    ReleaseDC(hwnd(), screen);
    return image;
  }

  static inline HWND parent_ = nullptr;
  std::shared_ptr<GridModel> model_;
  std::unique_ptr<Win32GridControl> grid_;
  // The handler's answer: empty leaves the decision to the control, false refuses the editor, and
  // true lets it open on an editable cell.
  std::optional<bool> verdict_;
  int handler_calls_ = 0;
  POINT handler_point_{};
  // This and the next two fields start at values the double-click test does not expect, so a
  // handler that was not called cannot pass by accident. The cursor row uses -2 because -1 is what
  // the model reports without a focus.
  int handler_keys_ = -1;
  bool editor_open_in_handler_ = true;
  int cursor_row_in_handler_ = -2;
};

// The points follow from the column widths and the 24-pixel rows. Column 2 spans x 130 to 179 and
// row 2 spans y 48 to 71, so (150, 60) lies inside cell (2, 2), while x = 179 and y = 71 are its
// last pixels, where the lines are drawn. The five rows end at y = 120, so y = 200 is below the
// table.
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
  // Columns 0 to 4 add up to 330, so x = 350 is 20 pixels into column 5; y = 84 is the middle of
  // row 3, which spans 72 to 95.
  const int x = 60 + 70 + 50 + 70 + 80 + 20, y = 24 * 3 + 12;  // cell (3, 5)
  DoubleClick(x, y, MK_CONTROL | MK_SHIFT);
  EXPECT_EQ(handler_calls_, 1);
  EXPECT_EQ(handler_point_.x, x);
  EXPECT_EQ(handler_point_.y, y);
  EXPECT_EQ(handler_keys_, 1 | 2);
  EXPECT_EQ(cursor_row_in_handler_, 3);  // the first click of the pair put the focus there
  EXPECT_FALSE(editor_open_in_handler_);
  ASSERT_TRUE(grid_->IsEditing());

  // The handle is kept because it is needed after the editor has closed, to check that its window
  // was really destroyed.
  HWND editor = grid_->editor();
  EXPECT_EQ(TextOf(editor), L"x");
  SetWindowTextW(editor, L"改");
  SendMessageA(editor, WM_KEYDOWN, VK_RETURN, 0);
  Pump();
  EXPECT_FALSE(grid_->IsEditing());
  EXPECT_FALSE(IsWindow(editor));
  // The editor holds UTF-16 while the model stores GBK bytes, so a commit converts the text.
  EXPECT_EQ(model_->CellAt(3, 5).text, Gbk("改"));
  EXPECT_TRUE(model_->CellAt(3, 5).state & kStateModified);
}

TEST_F(GridControlTest, EscCancelsTheEditorAndTheFocusLeavingItCommits) {
  model_->SetCellData(2, 1, kDataText, Text("600519"));
  model_->SetFocusCell(2, 1);
  ASSERT_TRUE(grid_->StartEditing());
  SetWindowTextW(grid_->editor(), L"000001");
  SendMessageW(grid_->editor(), WM_KEYDOWN, VK_ESCAPE, 0);
  Pump();
  EXPECT_FALSE(grid_->IsEditing());
  EXPECT_EQ(model_->CellAt(2, 1).text, "600519");

  ASSERT_TRUE(grid_->StartEditing());
  SetWindowTextW(grid_->editor(), L"000001");
  // No key is sent here: moving the keyboard focus to the parent is enough to commit the text,
  // where Esc above dropped it.
  SetFocus(parent_);
  Pump();
  EXPECT_FALSE(grid_->IsEditing());
  EXPECT_EQ(model_->CellAt(2, 1).text, "000001");
}

TEST_F(GridControlTest, NoEditorOnReadOnlyCellsOrWhenTheHandlerRefuses) {
  // verdict_ is still empty, so it is the read-only column that keeps the editor shut. The handler
  // runs all the same.
  DoubleClick(60 + 70 + 20, 24 * 2 + 12);  // (2, 2): the 连板 column is read-only
  EXPECT_EQ(handler_calls_, 1);
  EXPECT_FALSE(grid_->IsEditing());

  // Cell (2, 1) is editable, so now the refusal can come only from the handler. The same click
  // with true then opens the editor, which shows that the cell was not the obstacle.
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
  // Moves the focus from the read-only column 2 to the editable column 1, where the same key does
  // clear the text.
  Key(VK_LEFT);
  Key(VK_DELETE);
  EXPECT_EQ(model_->CellAt(1, 1).text, "");
}

TEST_F(GridControlTest, DraggingAHeaderDividerResizesTheColumn) {
  SendMessageA(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, At(130 + 1, 12));  // right edge of column 1
  EXPECT_EQ(GetCapture(), hwnd());
  SendMessageA(hwnd(), WM_MOUSEMOVE, MK_LBUTTON, At(130 + 26, 12));
  SendMessageA(hwnd(), WM_LBUTTONUP, 0, At(130 + 26, 12));
  // The width grows by the pointer's travel since the press, from 131 to 156: 70 + 25 = 95.
  // Measuring from the edge at 130 would give 96.
  EXPECT_EQ(model_->ColumnWidth(1), 95);
  EXPECT_NE(GetCapture(), hwnd());
  EXPECT_EQ(model_->GetCursorRow(), -1);  // grabbing a divider does not move the focus
}

TEST_F(GridControlTest, KeysMoveTheFocusAndCtrlCCopiesTheCell) {
  model_->SetCellData(1, 1, kDataText, Gbk("贵州茅台"));
  Key(VK_DOWN);
  EXPECT_EQ(model_->GetCursorRow(), 1);
  EXPECT_EQ(model_->FocusColumn(), 1);

  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  Key('C');
  Key(VK_END);
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
  EXPECT_EQ(model_->GetCursorRow(), 4);
  EXPECT_EQ(model_->FocusColumn(), 7);

  ASSERT_TRUE(OpenClipboard(hwnd()));
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(data, nullptr);
  std::u16string copied(static_cast<const char16_t*>(GlobalLock(data)));
  GlobalUnlock(data);
  CloseClipboard();
  EXPECT_EQ(copied, u"贵州茅台");
}

// Ctrl+End and Ctrl+Home move both scroll bars so that the focus cell is in
// view: the last row whole at the bottom, the 2000-pixel column from its left.
TEST_F(GridControlTest, CtrlEndAndCtrlHomeBringTheFocusCellIntoView) {
  for (int i = 0; i < 80; ++i) model_->InsertRow();  // 85 rows: 2040 pixels
  Pump();
  RECT client;
  GetClientRect(hwnd(), &client);
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  Key(VK_END);
  EXPECT_EQ(model_->GetCursorRow(), 84);
  EXPECT_EQ(model_->FocusColumn(), 7);
  EXPECT_EQ(GetScrollPos(hwnd(), SB_VERT), 85 * 24 - client.bottom);
  EXPECT_EQ(GetScrollPos(hwnd(), SB_HORZ), 630 - 60);
  Key(VK_HOME);
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
  EXPECT_EQ(model_->GetCursorRow(), 1);
  EXPECT_EQ(model_->FocusColumn(), 1);
  EXPECT_EQ(GetScrollPos(hwnd(), SB_VERT), 0);
  EXPECT_EQ(GetScrollPos(hwnd(), SB_HORZ), 0);
}

TEST_F(GridControlTest, ScrollBarsFollowTheTableAndMoveTheView) {
  for (int i = 0; i < 45; ++i) model_->InsertRow();  // 50 rows: 1200 pixels
  Pump();
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(hwnd(), SB_VERT, &info));
  RECT client;
  // The height is read back because a horizontal scroll bar takes part of the control's 400
  // pixels.
  GetClientRect(hwnd(), &client);
  EXPECT_EQ(info.nPage, static_cast<UINT>(client.bottom));
  // A scroll bar's thumb can reach nMax - nPage + 1 at most, which must equal the table's height
  // less the visible height.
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
  // Row 3 starts at 72 in the table and the fixed header covers the top 24 pixels of the view, so
  // 48 puts the row directly under the header.
  EXPECT_EQ(GetScrollPos(hwnd(), SB_VERT), 3 * 24 - 24);

  model_->SetRowCount(5);  // a shorter table reloaded: the view comes back within it
  Pump();
  // Five rows take 120 pixels and fit into the view, so 0 is the only valid position left.
  EXPECT_EQ(GetScrollPos(hwnd(), SB_VERT), 0);
}

TEST_F(GridControlTest, TheWheelAddsUpPartsOfANotch) {
  UINT lines_per_notch = 0;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines_per_notch, 0);
  ASSERT_EQ(lines_per_notch, 3u) << "the cases count the system's default of three rows a notch";
  // At three rows a notch, each row costs 120 / 3 = 40 units. 500 single units give 12 rows and
  // leave 20. In the turning case -100 gives two rows and leaves 20; that rest is dropped when the
  // direction changes, so +40 moves a full row up. Had it been kept, only 20 would remain and
  // nothing would move.
  struct Case {
    const char* what;
    std::vector<int> deltas;
    int rows_down;
  } cases[] = {
      {"one notch down", {-WHEEL_DELTA}, 3},
      {"three thirds of a notch, a row each", {-40, -40, -40}, 3},
      {"500 steps of 1: 12 rows, 20 left over", std::vector<int>(500, -1), 12},
      {"a notch up", {WHEEL_DELTA}, -3},
      {"two rows down and 20 left over, then a row up: a turn starts afresh", {-100, 40}, 2 - 1},
      {"less than a row's part scrolls nothing", {-39}, 0},
  };
  for (int i = 0; i < 45; ++i) model_->InsertRow();  // 50 rows: 1200 pixels
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Resetting first also destroys the old window before the new one is created; assignment alone
    // would build the second control while the first still existed.
    grid_.reset();  // a fresh control, with nothing left over from the case before
    grid_ = std::make_unique<Win32GridControl>(model_, parent_, 1, 0, 0, 800, 400);
    Pump();
    // Starts ten rows down so that the upward case has room and is not stopped at the top. The
    // longest case ends at row 22, 528 pixels, still short of the end of the 1200-pixel table.
    for (int i = 0; i < 10; ++i) SendMessageW(hwnd(), WM_VSCROLL, SB_LINEDOWN, 0);
    ASSERT_EQ(GetScrollPos(hwnd(), SB_VERT), 10 * 24);
    for (int delta : c.deltas) SendMessageW(hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, delta), 0);
    EXPECT_EQ(GetScrollPos(hwnd(), SB_VERT), (10 + c.rows_down) * 24);
  }
}

TEST_F(GridControlTest, CellsAndTheEditorShowChineseWhateverTheCodePage) {
  model_->SetCellData(1, 4, kDataText, Gbk("白酒"));
  struct Case {
    const char* text;
    RECT cell;  // inside the cell's grid lines
  } cases[] = {
      {"股票代码", {60, 0, 130 - 1, 24 - 1}},  // the header, centred on the button face
      {"白酒", {250, 24, 330 - 1, 48 - 1}},    // a data cell, left-aligned on the cell background
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Image shown = ScreenImage(c.cell);
    const uint32_t background = shown.pixels[0];
    // The same text in the grid's font, drawn by the test on the same background.
    const Image expected = DrawnImage(shown.width, shown.height, [&](HDC dc) {
      // The image stores red in the high colour byte and a COLORREF stores it in the low one, so
      // the channels are taken apart and put together again. The backgrounds must match because
      // smoothed glyph edges blend into them.
      SetDCBrushColor(dc, RGB(background >> 16 & 0xFF, background >> 8 & 0xFF, background & 0xFF));
      RECT all{0, 0, shown.width, shown.height};
      FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
      SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(0, 0, 0));
      const std::wstring text = WideFromUtf8(c.text);
      // The position need not match the control's, as Ink cuts both images to their text. The
      // 2-pixel gap keeps the top-left pixel free for Ink to take as the background.
      TextOutW(dc, 2, 2, text.c_str(), static_cast<int>(text.size()));
    });
    // Two blank images would compare equal, so the expected one must contain some text.
    ASSERT_GT(Ink(expected).width, 0);
    EXPECT_TRUE(Ink(shown) == Ink(expected));
  }

  model_->SetFocusCell(1, 4);
  ASSERT_TRUE(grid_->StartEditing());
  EXPECT_EQ(TextOf(grid_->editor()), L"白酒");
  SetWindowTextW(grid_->editor(), L"白酒，啤酒");
  SendMessageW(grid_->editor(), WM_KEYDOWN, VK_RETURN, 0);
  Pump();
  EXPECT_EQ(model_->CellAt(1, 4).text, Gbk("白酒，啤酒"));
}

TEST_F(GridControlTest, TheEditorKeepsAndExtendsACellOf40000Characters) {
  std::string utf8;
  // Four characters a turn make 40,000 characters, and each takes two bytes in GBK, hence the
  // 80,000 below.
  for (int i = 0; i < 10000; ++i) utf8 += "涨停原因";
  const Text long_text = Gbk(utf8);
  ASSERT_EQ(long_text.size(), 80000u);
  model_->SetCellData(1, 7, kDataText, long_text);
  model_->SetFocusCell(1, 7);

  ASSERT_TRUE(grid_->StartEditing());
  EXPECT_EQ(GetWindowTextLengthW(grid_->editor()), 40000);
  SendMessageW(grid_->editor(), WM_KEYDOWN, VK_RETURN, 0);
  Pump();
  EXPECT_TRUE(model_->CellAt(1, 7).text == long_text);
  // Enter on an untouched editor writes nothing back, so the cell is not marked as modified.
  EXPECT_FALSE(model_->CellAt(1, 7).state & kStateModified);

  // The user may type on past the system's default limit of 30,000 characters.
  ASSERT_TRUE(grid_->StartEditing());
  // An edit control's length limit applies to typed characters and not to text set by the program,
  // so the character has to arrive as WM_CHAR to test it. The result below also requires the caret
  // to stand at the end with nothing selected, or the character would land elsewhere or replace
  // text.
  SendMessageW(grid_->editor(), WM_CHAR, L'好', 0);
  SendMessageW(grid_->editor(), WM_KEYDOWN, VK_RETURN, 0);
  Pump();
  EXPECT_TRUE(model_->CellAt(1, 7).text == long_text + Gbk("好"));
}

}  // namespace
