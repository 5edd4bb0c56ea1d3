// ShowMessageBox (platform/desktop.h) on Windows: a MessageBoxW owned by the
// board's window, kept in front of it and drawn in a font that shows Chinese.
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <utility>

#include "platform/chinese_font_win32.h"
#include "platform/desktop.h"
#include "platform/wide_text_win32.h"

namespace {

BOOL CALLBACK KeepFirstShownWindow(HWND window, LPARAM found) {
  if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER) != nullptr) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// The box's static text: the id the system gives it.
constexpr int kBoxTextId = 0xFFFF;

// The box being shown on this thread, as the hooks below saw it open, and its
// font (null while the system's own font draws Chinese).
thread_local HWND shown_box = nullptr;
thread_local HFONT box_font = nullptr;

BOOL CALLBACK GiveChildTheBoxFont(HWND child, LPARAM font) {
  SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
  return TRUE;
}

BOOL CALLBACK MoveButtonBy(HWND child, LPARAM by) {
  const POINT* offset = reinterpret_cast<const POINT*>(by);
  if (GetDlgCtrlID(child) == kBoxTextId) return TRUE;
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  SetWindowPos(child, nullptr, r.left + offset->x, r.top + offset->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  return TRUE;
}

// The box's texts in the Chinese font, the box grown where they need more room
// than the system measured with its own font.
void GiveBoxTheChineseFont(HWND box) {
  HWND text = GetDlgItem(box, kBoxTextId);
  LOGFONTW font{};
  HFONT own = text ? reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0)) : nullptr;
  LOGFONTW chinese{};
  if (!text || !GetObjectW(own ? own : GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font) ||
      !GetObjectW(ChineseGuiFont(), sizeof chinese, &chinese)) {
    return;
  }
  font.lfCharSet = chinese.lfCharSet;
  std::wmemcpy(font.lfFaceName, chinese.lfFaceName, LF_FACESIZE);
  box_font = CreateFontIndirectW(&font);
  if (!box_font) return;
  EnumChildWindows(box, &GiveChildTheBoxFont, reinterpret_cast<LPARAM>(box_font));

  RECT shown;
  GetClientRect(text, &shown);
  const int length = GetWindowTextLengthW(text);
  std::wstring content(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
  content.resize(static_cast<size_t>(GetWindowTextW(text, content.data(), static_cast<int>(content.size()))));
  RECT needed{0, 0, 0, 0};
  HDC dc = GetDC(text);
  HGDIOBJ old = SelectObject(dc, box_font);
  DrawTextW(dc, content.c_str(), static_cast<int>(content.size()), &needed, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  ReleaseDC(text, dc);
  POINT grow{std::max(0L, needed.right - shown.right), std::max(0L, needed.bottom - shown.bottom)};
  if (grow.x == 0 && grow.y == 0) return;
  RECT r;
  GetWindowRect(text, &r);
  SetWindowPos(text, nullptr, 0, 0, r.right - r.left + grow.x, r.bottom - r.top + grow.y, SWP_NOMOVE | SWP_NOZORDER);
  POINT button_offset{grow.x / 2, grow.y};
  EnumChildWindows(box, &MoveButtonBy, reinterpret_cast<LPARAM>(&button_offset));
  GetWindowRect(box, &r);
  SetWindowPos(box, nullptr, r.left - grow.x / 2, r.top - grow.y / 2, r.right - r.left + grow.x,
               r.bottom - r.top + grow.y, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK WatchForTheBox(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE && !shown_box) {
    HWND window = reinterpret_cast<HWND>(wparam);
    wchar_t name[16] = {};
    if (GetClassNameW(window, name, 16) && std::wcscmp(name, L"#32770") == 0) {
      shown_box = window;
      if (ChineseGuiFont() != GetStockObject(DEFAULT_GUI_FONT)) GiveBoxTheChineseFont(window);
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// A button pressed on another window of the thread while the box is up (the
// disabled board, which takes no input) brings the box forward and gives it
// the keyboard. Under Wine without a window manager nothing else would.
LRESULT CALLBACK PressBringsBoxForward(int code, WPARAM wparam, LPARAM lparam) {
  const bool press = wparam == WM_LBUTTONDOWN || wparam == WM_RBUTTONDOWN || wparam == WM_MBUTTONDOWN ||
                     wparam == WM_NCLBUTTONDOWN || wparam == WM_NCRBUTTONDOWN || wparam == WM_NCMBUTTONDOWN;
  if (code == HC_ACTION && press && shown_box && IsWindow(shown_box)) {
    HWND target = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lparam)->hwnd;
    if (target != shown_box && !IsChild(shown_box, target)) {
      SetWindowPos(shown_box, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      SetForegroundWindow(shown_box);
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// The thread's window the box belongs to: the active one, else the first
// shown top-level window without an owner; none before the window exists.
HWND BoxOwner() {
  if (HWND active = GetActiveWindow()) return active;
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &KeepFirstShownWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

void ShowMessageBox(const Text& text, const Text& caption, MessageBoxIcon icon) {
  // Owned by the window, the box stays above it in the system's order (and
  // under Wine is transient for it, so a window manager keeps it there); a
  // click on the disabled window brings the box forward. Without a window the
  // box is task-modal: the thread's windows are disabled while it is up.
  HWND owner = BoxOwner();
  UINT style = MB_OK | (owner ? MB_APPLMODAL : MB_TASKMODAL) | (icon == MessageBoxIcon::kError ? MB_ICONERROR : 0);
  // The system draws the box in its own font, which under another language
  // of Windows may have no Chinese glyphs: the box gets the Chinese font as
  // it opens. A box shown from inside another's loop is left to the system.
  const bool nested = shown_box != nullptr;
  HHOOK watch = nested ? nullptr : SetWindowsHookExW(WH_CBT, &WatchForTheBox, nullptr, GetCurrentThreadId());
  HHOOK presses = nested ? nullptr : SetWindowsHookExW(WH_MOUSE, &PressBringsBoxForward, nullptr, GetCurrentThreadId());
  MessageBoxW(owner, WideFromGbk(text).c_str(), WideFromGbk(caption).c_str(), style);
  if (presses) UnhookWindowsHookEx(presses);
  if (watch) UnhookWindowsHookEx(watch);
  if (!nested) {
    shown_box = nullptr;
    if (box_font) DeleteObject(std::exchange(box_font, nullptr));
  }
}
