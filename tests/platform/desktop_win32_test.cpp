// The desktop on Windows, on Wine's X11 driver: a window of ours found among
// the top-level ones with its Chinese title, the registered message posted to
// it, and the message boxes with their texts, read back as another program
// would and closed with their OK button, modal for the thread meanwhile.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop.h"
#include "platform/encoding.h"
#include "platform/message_box.h"
#include "platform/win32/chinese_font_win32.h"
#include "tests/support/win32_desktop.h"

namespace {

class Win32Desktop : public testing::Test {
 protected:
  void SetUp() override {
    if (std::optional<std::string> reason = NoDesktopReason()) GTEST_SKIP() << *reason;
  }
};

std::wstring WindowTextOf(HWND window) {
  wchar_t text[256];
  return std::wstring(text, static_cast<size_t>(GetWindowTextW(window, text, 256)));
}

TEST_F(Win32Desktop, FindsOurWindowAndPostsItTheRegisteredMessage) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"TdxW_MainFrame_Class";
  ASSERT_NE(RegisterClassW(&window_class), 0);
  HWND window = CreateWindowExW(0, L"TdxW_MainFrame_Class", L"通达信金融终端", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                nullptr, nullptr, window_class.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  WindowHandle handle = reinterpret_cast<uintptr_t>(window);
  std::vector<WindowHandle> windows = EnumTopLevelWindows();
  EXPECT_NE(std::find(windows.begin(), windows.end(), handle), windows.end());
  EXPECT_EQ(GetWindowTitle(handle), Gbk("通达信金融终端"));
  EXPECT_EQ(GetWindowClass(handle), "TdxW_MainFrame_Class");

  uint32_t stock = RegisterDesktopMessage("Stock");
  EXPECT_NE(stock, 0u);
  EXPECT_EQ(stock, RegisterWindowMessageW(L"Stock"));  // one number for every program
  ASSERT_TRUE(PostWindowMessage(handle, stock, 7600519, 0));
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, window, stock, stock, PM_REMOVE));
  EXPECT_EQ(message.wParam, 7600519u);
  EXPECT_EQ(message.lParam, 0);

  DestroyWindow(window);
  UnregisterClassW(L"TdxW_MainFrame_Class", window_class.hInstance);
}

// Under any code page the board's font draws the Chinese of its window and
// boxes: the system's GUI font where it is a Chinese one, else a font of the
// same size asked for by the GB2312 character set.
TEST_F(Win32Desktop, TheBoardsFontDrawsChineseUnderAnyCodePage) {
  HFONT font = ChineseGuiFont();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(ChineseGuiFont(), font);  // one for the whole run
  LOGFONTW chosen{}, gui{};
  ASSERT_TRUE(GetObjectW(font, sizeof chosen, &chosen));
  ASSERT_TRUE(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui));
  EXPECT_EQ(chosen.lfCharSet, GB2312_CHARSET);
  EXPECT_EQ(chosen.lfHeight, gui.lfHeight);
  if (GetACP() == 936) {
    EXPECT_EQ(font, GetStockObject(DEFAULT_GUI_FONT));
  }
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  const std::wstring text = L"序号股票代码涨停原因请打开通达信该行没有";
  std::vector<WORD> glyphs(text.size());
  ASSERT_EQ(
      GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS),
      static_cast<DWORD>(text.size()));
  SelectObject(dc, old);
  DeleteDC(dc);
  for (size_t i = 0; i < glyphs.size(); ++i) {
    EXPECT_NE(glyphs[i], 0xFFFF) << "no glyph for character " << i;
  }
}

// Waits for the box with that caption, reads its text, whether it has an icon
// or an owner and whether the thread's other window takes input, then presses OK.
struct BoxSeen {
  std::wstring text;
  bool icon = false;
  bool found = false;
  HWND owner = nullptr;
  bool other_window_enabled = true;
  bool above_other_window = false;  // after the other window was raised to the top
};

// Whether `upper` comes before `lower` in the system's order of top-level windows.
bool Above(HWND upper, HWND lower) {
  for (HWND w = GetWindow(upper, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w == lower) return true;
  }
  return false;
}

// A shown child of the box that draws an icon (its control id differs between
// Windows and Wine).
bool HasIcon(HWND box) {
  bool icon = false;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM found) {
        bool draws_icon = (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && IsWindowVisible(child) &&
                          SendMessageW(child, STM_GETICON, 0, 0) != 0;
        if (draws_icon) *reinterpret_cast<bool*>(found) = true;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&icon));
  return icon;
}

BoxSeen CloseBoxWhenShown(const wchar_t* caption, HWND other_window) {
  BoxSeen seen;
  for (int i = 0; i < 200 && !seen.found; ++i) {
    HWND box = FindWindowW(L"#32770", caption);
    if (box) {
      seen.found = true;
      seen.text = WindowTextOf(GetDlgItem(box, 0xFFFF));  // the box's static text
      seen.icon = HasIcon(box);
      seen.owner = GetWindow(box, GW_OWNER);
      seen.other_window_enabled = IsWindowEnabled(other_window);
      SetWindowPos(other_window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      seen.above_other_window = Above(box, other_window);
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    Sleep(25);
  }
  return seen;
}

// Every box is modal for the thread: while one is up, the thread's windows
// take no click (the terminal link's box, shown from a double-click, cannot be
// opened a second time, nor a download started). With the board's window shown
// the box belongs to it and stays above it, even when the window is raised;
// before any window is shown it has no owner and disables every window.
TEST_F(Win32Desktop, MessageBoxesShowTheirChineseTextsAndHoldTheThreadsWindows) {
  struct Case {
    const char* text;
    const char* caption;
    MessageBoxIcon icon;
    bool window_shown;
  } cases[] = {
      {"请打开通达信！", "信息：", MessageBoxIcon::kNone, true},
      {"该行没有股票代码！", "信息：", MessageBoxIcon::kNone, true},
      {"运行时出错!\n错误信息：载入启动窗口失败", "错误", MessageBoxIcon::kError, true},
      {"运行时出错!\n错误信息：载入启动窗口失败", "错误", MessageBoxIcon::kError, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.caption) + (c.window_shown ? " over the window" : " before the window"));
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | (c.window_shown ? WS_VISIBLE : 0), 0, 0, 200, 100,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    std::u16string caption = GbkToUtf16(Gbk(c.caption));
    BoxSeen seen;
    std::thread closer([&] { seen = CloseBoxWhenShown(reinterpret_cast<const wchar_t*>(caption.c_str()), window); });
    ShowMessageBox(Gbk(c.text), Gbk(c.caption), c.icon);  // returns once OK is pressed
    closer.join();
    ASSERT_TRUE(seen.found);
    std::u16string text = GbkToUtf16(Gbk(c.text));
    EXPECT_EQ(seen.text, std::wstring(text.begin(), text.end()));
    EXPECT_EQ(seen.icon, c.icon == MessageBoxIcon::kError);
    EXPECT_EQ(seen.owner, c.window_shown ? window : nullptr);
    EXPECT_FALSE(seen.other_window_enabled);
    if (c.window_shown) {
      EXPECT_TRUE(seen.above_other_window);
    }
    EXPECT_TRUE(IsWindowEnabled(window));  // and again once the box is closed
    DestroyWindow(window);
  }
}

// A box's layout as another program reads it while it is up: the box and the
// work area of its screen, its text control's rect and the height its text
// takes there, wrapped as the control draws it, and its OK button.
struct BoxLayout {
  bool found = false;
  RECT box{}, work{}, text{}, ok{}, client{};
  LONG text_height = 0;
};

BoxLayout CloseBoxWhenLaidOut(const wchar_t* caption) {
  BoxLayout seen;
  for (int i = 0; i < 200 && !seen.found; ++i) {
    HWND box = FindWindowW(L"#32770", caption);
    if (box && IsWindowVisible(box)) {
      seen.found = true;
      HWND text = GetDlgItem(box, 0xFFFF);
      GetWindowRect(box, &seen.box);
      GetClientRect(box, &seen.client);
      MONITORINFO monitor{};
      monitor.cbSize = sizeof monitor;
      GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor);
      seen.work = monitor.rcWork;
      GetClientRect(text, &seen.text);
      GetWindowRect(GetDlgItem(box, IDOK), &seen.ok);
      MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&seen.ok), 2);
      const std::wstring content = WindowTextOf(text);
      RECT wrapped{0, 0, seen.text.right, 0};
      HDC dc = GetDC(text);
      HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0)));
      const LONG style = GetWindowLongW(text, GWL_STYLE);
      DrawTextW(dc, content.c_str(), static_cast<int>(content.size()), &wrapped,
                DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0) |
                    ((style & SS_EDITCONTROL) ? DT_EDITCONTROL : 0));
      SelectObject(dc, old);
      ReleaseDC(text, dc);
      seen.text_height = wrapped.bottom;
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    Sleep(25);
  }
  return seen;
}

// Whatever font draws it, a box with a line longer than the screen is wide
// wraps it: the box stays on the work area, its text control holds the whole
// wrapped text, and OK stays centred under it.
TEST_F(Win32Desktop, ABoxWithALongLineWrapsItAndCentresItsButton) {
  const char* long_text =
      "这次没有下载到涨停池，表格和表格文件都没有改动。\n技术原因：https://localhost:1/api/pool/"
      "detail?pool_name=limit_up: HttpSendRequestA failed: no "
      "connection to the server could be made, WinInet error 12029 (The attempt to connect to the server failed)";
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  std::u16string caption = GbkToUtf16(Gbk("错误"));
  BoxLayout seen;
  std::thread closer([&] { seen = CloseBoxWhenLaidOut(reinterpret_cast<const wchar_t*>(caption.c_str())); });
  ShowMessageBox(Gbk(long_text), Gbk("错误"), MessageBoxIcon::kError);
  closer.join();
  DestroyWindow(window);
  ASSERT_TRUE(seen.found);
  EXPECT_GE(seen.box.left, seen.work.left);
  EXPECT_GE(seen.box.top, seen.work.top);
  EXPECT_LE(seen.box.right, seen.work.right);
  EXPECT_LE(seen.box.bottom, seen.work.bottom);
  EXPECT_LT(seen.box.right - seen.box.left, seen.work.right - seen.work.left);
  EXPECT_GE(seen.text.bottom, seen.text_height) << "the text control cuts off its wrapped text";
  EXPECT_LE(seen.text.bottom, seen.text_height * 2) << "room left empty under the text";
  const LONG ok_centre = (seen.ok.left + seen.ok.right) / 2;
  EXPECT_NEAR(ok_centre, seen.client.right / 2, 4) << "OK is not centred in the box";
}

}  // namespace
