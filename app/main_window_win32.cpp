// Win32MainWindow (app/main_window_win32.h): the main window of app/main_window_layout.h on Win32.
#include "app/main_window_win32.h"

#include <cstring>

#include "app/board_icon.h"
#include "app/board_table.h"
#include "app/main_window_layout.h"
#include "platform/encoding.h"
#include "platform/win32/chinese_font_win32.h"
#include "platform/win32/wide_text_win32.h"

namespace {

constexpr wchar_t kClassName[] = L"LimitupBoardMainWindow";

// The window whose keyboard rules the thread's hook applies (one per thread).
thread_local Win32MainWindow* keyboard_window = nullptr;

HICON MakeBoardIcon() {
  const auto pixels = BoardIconPixels();
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = kBoardIconSize;
  header.bV5Height = -kBoardIconSize;  // rows from the top
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!colour) return nullptr;
  std::memcpy(bits, pixels.data(), sizeof pixels);
  HBITMAP mask = CreateBitmap(kBoardIconSize, kBoardIconSize, 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour;
  info.hbmMask = mask;
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(colour);
  DeleteObject(mask);
  return icon;
}

// The icon is the window's own (WM_SETICON), not the class's, which outlives it.
bool RegisterMainWindowClass(WNDPROC procedure) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kClassName;
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND MakeButton(HWND parent, const ControlLayout& layout, int id) {
  // The caption as UTF-16, whatever the system's ANSI code page.
  const std::wstring text = WideFromUtf8(layout.caption);
  const ControlPlace& place = layout.place;
  return CreateWindowExW(0, L"BUTTON", text.c_str(),
                         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER, place.left,
                         place.top, place.width, place.height, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

bool FocusWantsMessage(HWND focus, const MSG& msg) {
  MSG copy = msg;
  LRESULT code = SendMessageW(focus, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&copy));
  if (code & DLGC_WANTMESSAGE) return true;
  return msg.wParam == VK_TAB && (code & DLGC_WANTTAB);
}

}  // namespace

Win32MainWindow::Win32MainWindow(MainWindowHandlers handlers)
    : handlers_(std::move(handlers)), table_model_(MakeBoardTable()) {}

Win32MainWindow::~Win32MainWindow() {
  if (keyboard_hook_) UnhookWindowsHookEx(keyboard_hook_);
  if (keyboard_window == this) keyboard_window = nullptr;
  table_.reset();
  if (hwnd_) DestroyWindow(hwnd_);
  if (icon_) DestroyIcon(icon_);
}

bool Win32MainWindow::Load() {
  icon_ = MakeBoardIcon();
  if (!RegisterMainWindowClass(&Win32MainWindow::WindowProc)) return false;
  const int left = (GetSystemMetrics(SM_CXSCREEN) - kMainWindowWidth) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - kMainWindowHeight) / 2;
  // Created hidden; an empty title, a resizable frame, minimise and maximise
  // buttons, a sunken client edge and a taskbar button of its own.
  CreateWindowExW(
      WS_EX_CLIENTEDGE | WS_EX_APPWINDOW, kClassName, L"",
      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN, left,
      top, kMainWindowWidth, kMainWindowHeight, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (!hwnd_) return false;
  SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));

  button1_ = MakeButton(hwnd_, kFetchButtonLayout, kFetchButtonId);
  button2_ = MakeButton(hwnd_, kOpenButtonLayout, kOpenButtonId);
  const ControlPlace& table = kTableLayout.place;
  table_ = std::make_unique<Win32GridControl>(table_model_, hwnd_, kTableId, table.left, table.top, table.width,
                                              table.height);
  if (!button1_ || !button2_ || !table_->hwnd()) return false;
  // The system's GUI font, or one that draws Chinese where that one does not.
  HFONT font = ChineseGuiFont();
  for (HWND control : {hwnd_, button1_, button2_, table_->hwnd()}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  table_->SetDoubleClickHandler([this](int x, int y, int) -> std::optional<bool> {
    if (handlers_.table_double_clicked) handlers_.table_double_clicked(table_->DataRowAt(x, y));
    return std::nullopt;
  });

  WriteTableHeader(table_->model());  // the window-created handler
  OnSizeChanged();                    // the size-changed handler, once

  keyboard_window = this;
  keyboard_hook_ = SetWindowsHookExW(WH_GETMESSAGE, &Win32MainWindow::KeyboardHook, nullptr, GetCurrentThreadId());
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  UpdateWindow(hwnd_);
  SetFocus(button1_);
  return true;
}

void Win32MainWindow::ApplyLayout(int outer_width, int outer_height) {
  if (!table_ || !table_->hwnd() || !button1_) return;
  RECT button, client;
  GetWindowRect(button1_, &button);
  GetClientRect(hwnd_, &client);
  TableSize size =
      TableSizeForWindow(outer_width, outer_height, button.bottom - button.top, client.right, client.bottom);
  SetWindowPos(table_->hwnd(), nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32MainWindow::SetTitle(const Text& title) {
  if (hwnd_) SetWindowTextW(hwnd_, WideFromGbk(title).c_str());
}

void Win32MainWindow::ShowBusy(bool busy) {
  busy_ = busy;
  // The pointer changes now, not at its next move.
  POINT at;
  if (!hwnd_ || !GetCursorPos(&at)) return;
  HWND under = WindowFromPoint(at);
  if (under == hwnd_ || IsChild(hwnd_, under)) {
    SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  }
}

void Win32MainWindow::OnActivate(bool active) {
  HWND focus = GetFocus();
  const bool focus_is_ours = focus && IsChild(hwnd_, focus);
  if (!active) {
    // The table's editor closes when the window loses the focus; the table takes it back.
    if (focus_is_ours) focus_to_restore_ = table_ && focus == table_->editor() ? table_->hwnd() : focus;
    return;
  }
  if (focus_is_ours) return;  // a control took the focus during the activation
  HWND to = focus_to_restore_ && IsWindow(focus_to_restore_) && IsChild(hwnd_, focus_to_restore_) ? focus_to_restore_
                                                                                                  : button1_;
  if (to) SetFocus(to);
}

void Win32MainWindow::OnSizeChanged() {
  RECT outer;
  if (GetWindowRect(hwnd_, &outer)) ApplyLayout(outer.right - outer.left, outer.bottom - outer.top);
}

LRESULT CALLBACK Win32MainWindow::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Win32MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    self->hwnd_ = self->button1_ = self->button2_ = nullptr;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  return self->Handle(message, wparam, lparam);
}

LRESULT Win32MainWindow::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      // Minimised, the window's outer size is the system's small iconic one,
      // and the rule turns what it cannot fit into 0.
      OnSizeChanged();
      return 0;
    case WM_COMMAND:
      if (HIWORD(wparam) == BN_CLICKED && LOWORD(wparam) == kFetchButtonId) {
        if (handlers_.fetch_clicked) handlers_.fetch_clicked();
      } else if (HIWORD(wparam) == BN_CLICKED && LOWORD(wparam) == kOpenButtonId) {
        if (handlers_.open_clicked) handlers_.open_clicked();
      }
      return 0;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wparam) != WA_INACTIVE);
      return 0;
    case WM_NCACTIVATE:
      // While the window is enabled its title bar stays drawn as active.
      return DefWindowProcW(hwnd_, message, IsWindowEnabled(hwnd_) ? TRUE : wparam, lparam);
    case WM_SETCURSOR:
      // The controls ask the window first (DefWindowProc's rule): while a
      // download waits it shows the busy pointer over all of them.
      if (busy_ && LOWORD(lparam) == HTCLIENT) {
        SetCursor(LoadCursor(nullptr, IDC_APPSTARTING));
        return TRUE;
      }
      if (reinterpret_cast<HWND>(wparam) != hwnd_) return FALSE;
      break;
    case WM_HELP:
      return TRUE;  // F1 does nothing
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

LRESULT CALLBACK Win32MainWindow::KeyboardHook(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HC_ACTION && wparam == PM_REMOVE && keyboard_window) {
    MSG* msg = reinterpret_cast<MSG*>(lparam);
    if (keyboard_window->TranslateKeyboard(*msg)) msg->message = WM_NULL;
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

bool Win32MainWindow::TranslateKeyboard(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || (msg.wParam != VK_ESCAPE && msg.wParam != VK_TAB) || !hwnd_) return false;
  HWND focus = GetFocus();
  // Keys in other windows, such as a message box, are theirs.
  if (!focus || (focus != hwnd_ && !IsChild(hwnd_, focus))) return false;
  // The focused control takes the key for itself when it asks for it: the
  // table's editor takes Esc to close itself.
  if (focus != hwnd_ && FocusWantsMessage(focus, msg)) return false;
  if (msg.wParam == VK_ESCAPE) {
    PostMessageW(hwnd_, WM_CLOSE, 0, 0);
  } else {
    HWND from = focus == hwnd_ ? nullptr : focus;
    if (HWND next = GetNextDlgTabItem(hwnd_, from, GetKeyState(VK_SHIFT) < 0)) SetFocus(next);
  }
  return true;
}
