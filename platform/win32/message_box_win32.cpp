// ShowMessageBox (platform/message_box.h) on Windows: a MessageBoxW owned by the
// board's window, kept in front of it and drawn in a font that shows Chinese.
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <utility>

#include "platform/message_box.h"
#include "platform/win32/chinese_font_win32.h"
#include "platform/win32/wide_text_win32.h"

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

// Where a shown child of the box lies in the box's client area.
RECT PlaceOf(HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The shown buttons and icon of the box, as the system placed them (the
// system's box has every button and hides the ones it does not use).
struct BoxParts {
  RECT buttons{1, 0, 0, 0};  // empty until a button is seen
  RECT icon{1, 0, 0, 0};     // empty where the box has none
};

bool IsButton(HWND child) {
  wchar_t name[16] = {};
  return GetClassNameW(child, name, 16) && _wcsicmp(name, L"Button") == 0;
}

BOOL CALLBACK NoteShownPart(HWND child, LPARAM parts) {
  const LONG style = GetWindowLongW(child, GWL_STYLE);
  if (!(style & WS_VISIBLE)) return TRUE;
  BoxParts* seen = reinterpret_cast<BoxParts*>(parts);
  const RECT r = PlaceOf(child);
  if (IsButton(child)) {
    if (seen->buttons.left > seen->buttons.right) {
      seen->buttons = r;
    } else {
      UnionRect(&seen->buttons, &seen->buttons, &r);
    }
  } else if ((style & SS_TYPEMASK) == SS_ICON) {
    seen->icon = r;
  }
  return TRUE;
}

BOOL CALLBACK MoveButtonBy(HWND child, LPARAM by) {
  if (!IsButton(child)) return TRUE;
  const POINT* offset = reinterpret_cast<const POINT*>(by);
  const RECT r = PlaceOf(child);
  SetWindowPos(child, nullptr, r.left + offset->x, r.top + offset->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  return TRUE;
}

// How the static control draws its text, so that what is measured is what it
// draws: wrapped at words unless it is a single-line or no-wrap one.
UINT DrawFormatOf(HWND text) {
  const LONG style = GetWindowLongW(text, GWL_STYLE);
  UINT format = DT_EXPANDTABS;
  switch (style & SS_TYPEMASK) {
    case SS_SIMPLE:
      format = DT_SINGLELINE;
      break;
    case SS_LEFTNOWORDWRAP:
      break;
    default:
      format |= DT_WORDBREAK;
  }
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  if (style & SS_EDITCONTROL) format |= DT_EDITCONTROL;
  return format;
}

// The work area of the screen the box is on.
RECT WorkAreaOf(HWND box) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor)) return monitor.rcWork;
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

// The box's texts in the Chinese font, the box grown where they need more room
// than the system measured with its own font: the text wrapped at the wider
// of the system's width and two thirds of the work area, the box kept on the
// work area and its buttons centred again, as the system lays a box out.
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

  RECT shown, box_rect, client;
  GetClientRect(text, &shown);
  GetWindowRect(box, &box_rect);
  GetClientRect(box, &client);
  BoxParts parts;
  EnumChildWindows(box, &NoteShownPart, reinterpret_cast<LPARAM>(&parts));
  const bool has_icon = parts.icon.left <= parts.icon.right;
  const bool has_buttons = parts.buttons.left <= parts.buttons.right;
  const RECT text_place = PlaceOf(text);
  const RECT work = WorkAreaOf(box);
  // The box's margin: where the icon, or else the text, begins.
  const LONG margin = has_icon ? parts.icon.left : text_place.left;
  const SIZE frame{(box_rect.right - box_rect.left) - client.right, (box_rect.bottom - box_rect.top) - client.bottom};
  // The text wraps at the wider of what the system's box gives it and two
  // thirds of the work area, and no wider than the work area leaves it.
  const LONG given = std::max(shown.right, client.right - text_place.left - margin);
  const LONG widest = std::max(given, (work.right - work.left) * 2 / 3);
  const LONG room = (work.right - work.left) - frame.cx - text_place.left - margin;
  const LONG wrap_width = std::max(shown.right, std::min(widest, room));

  const int length = GetWindowTextLengthW(text);
  std::wstring content(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
  content.resize(static_cast<size_t>(GetWindowTextW(text, content.data(), static_cast<int>(content.size()))));
  RECT needed{0, 0, wrap_width, 0};
  HDC dc = GetDC(text);
  HGDIOBJ old = SelectObject(dc, box_font);
  DrawTextW(dc, content.c_str(), static_cast<int>(content.size()), &needed, DT_CALCRECT | DrawFormatOf(text));
  SelectObject(dc, old);
  ReleaseDC(text, dc);
  if (needed.right <= shown.right && needed.bottom <= shown.bottom) return;  // the system's layout holds it

  // Laid out again as the system lays a box out: the text control as large
  // as the wrapped text, the buttons a margin below it (or below the icon)
  // and centred, the box around them, where it was but on the work area.
  const LONG text_width = std::clamp(needed.right, shown.right, wrap_width);
  SetWindowPos(text, nullptr, 0, 0, text_width, needed.bottom, SWP_NOMOVE | SWP_NOZORDER);
  const LONG content_bottom = std::max(text_place.top + needed.bottom, has_icon ? parts.icon.bottom : 0L);
  const LONG button_width = has_buttons ? parts.buttons.right - parts.buttons.left : 0;
  const LONG button_height = has_buttons ? parts.buttons.bottom - parts.buttons.top : 0;
  const LONG bottom_margin = has_buttons ? client.bottom - parts.buttons.bottom : margin;
  const LONG buttons_top = content_bottom + margin;
  const LONG inner_width = std::max(text_place.left + text_width + margin, button_width + 2 * margin);
  const LONG inner_height = buttons_top + button_height + bottom_margin;
  const LONG width = std::min(inner_width + frame.cx, work.right - work.left);
  const LONG height = std::min(inner_height + frame.cy, work.bottom - work.top);
  const LONG centre_x = (box_rect.left + box_rect.right) / 2;
  const LONG centre_y = (box_rect.top + box_rect.bottom) / 2;
  const LONG left = std::clamp(centre_x - width / 2, work.left, work.right - width);
  const LONG top = std::clamp(centre_y - height / 2, work.top, work.bottom - height);
  SetWindowPos(box, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  if (!has_buttons) return;
  GetClientRect(box, &client);
  POINT button_offset{(client.right - button_width) / 2 - parts.buttons.left, buttons_top - parts.buttons.top};
  EnumChildWindows(box, &MoveButtonBy, reinterpret_cast<LPARAM>(&button_offset));
}

// Watches for the box as the system has laid it out (its WM_INITDIALOG has
// returned) and before it is shown, so that the layout here is the last one.
LRESULT CALLBACK WatchForTheBox(int code, WPARAM wparam, LPARAM lparam) {
  const CWPRETSTRUCT* sent = reinterpret_cast<const CWPRETSTRUCT*>(lparam);
  if (code == HC_ACTION && sent->message == WM_INITDIALOG && !shown_box) {
    HWND window = sent->hwnd;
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
  HHOOK watch = nested ? nullptr : SetWindowsHookExW(WH_CALLWNDPROCRET, &WatchForTheBox, nullptr, GetCurrentThreadId());
  HHOOK presses = nested ? nullptr : SetWindowsHookExW(WH_MOUSE, &PressBringsBoxForward, nullptr, GetCurrentThreadId());
  MessageBoxW(owner, WideFromGbk(text).c_str(), WideFromGbk(caption).c_str(), style);
  if (presses) UnhookWindowsHookEx(presses);
  if (watch) UnhookWindowsHookEx(watch);
  if (!nested) {
    shown_box = nullptr;
    if (box_font) DeleteObject(std::exchange(box_font, nullptr));
  }
}
