// Win32GridControl (grid/grid_control_win32.h): the on-screen table over GridInteraction on Win32 and GDI.
#include "grid/grid_control_win32.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "grid/grid_paint.h"
#include "platform/encoding.h"
#include "platform/win32/wide_text_win32.h"

namespace {

constexpr wchar_t kClassName[] = L"LimitupBoardGrid";
// Posted to the grid: bring the scroll ranges up to date once after a run of changes.
constexpr UINT kUpdateScrollBars = WM_APP + 1;
// Posted to the grid when its editor lost the focus: close it, keeping the text.
constexpr UINT kEditorLostFocus = WM_APP + 2;

// The DrawText flags a cell's format may pass on. Formats come from table
// files and are untrusted: DT_MODIFYSTRING would write into the cell's text,
// DT_CALCRECT would draw nothing, DT_TABSTOP would read the tab width from it.
constexpr UINT kDrawableFormat = DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_WORDBREAK | DT_SINGLELINE |
                                 DT_EXPANDTABS | DT_NOPREFIX | DT_PATH_ELLIPSIS | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS;

RECT ToRect(const PixelRect& r) {
  auto clamp = [](int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT_MIN / 2, INT_MAX / 2)); };
  return RECT{clamp(r.x), clamp(r.y), clamp(r.x + r.width), clamp(r.y + r.height)};
}

DWORD ExtendedStyleForBorder(int32_t border) {
  switch (border) {
    case 1:
      return WS_EX_CLIENTEDGE;
    case 2:
      return WS_EX_DLGMODALFRAME;
    case 3:
      return WS_EX_STATICEDGE;
    case 4:
      return WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME;
    default:
      return 0;
  }
}

int KeyStateOf(WPARAM mouse_keys) {
  int keys = 0;
  if (mouse_keys & MK_CONTROL) keys |= kKeyCtrl;
  if (mouse_keys & MK_SHIFT) keys |= kKeyShift;
  if (GetKeyState(VK_MENU) < 0) keys |= kKeyAlt;
  return keys;
}

int CurrentKeyState() {
  int keys = 0;
  if (GetKeyState(VK_CONTROL) < 0) keys |= kKeyCtrl;
  if (GetKeyState(VK_SHIFT) < 0) keys |= kKeyShift;
  if (GetKeyState(VK_MENU) < 0) keys |= kKeyAlt;
  return keys;
}

GridKey GridKeyOf(WPARAM key) {
  switch (key) {
    case VK_UP:
      return GridKey::kUp;
    case VK_DOWN:
      return GridKey::kDown;
    case VK_LEFT:
      return GridKey::kLeft;
    case VK_RIGHT:
      return GridKey::kRight;
    case VK_TAB:
      return GridKey::kTab;
    case VK_PRIOR:
      return GridKey::kPageUp;
    case VK_NEXT:
      return GridKey::kPageDown;
    case VK_HOME:
      return GridKey::kHome;
    case VK_END:
      return GridKey::kEnd;
    case VK_F2:
      return GridKey::kF2;
    case VK_RETURN:
      return GridKey::kEnter;
    case VK_DELETE:
      return GridKey::kDelete;
    default:
      return GridKey::kOther;
  }
}

ScrollAction ScrollActionOf(WORD request) {
  switch (request) {
    case SB_LINEUP:
      return ScrollAction::kLineBack;
    case SB_LINEDOWN:
      return ScrollAction::kLineForward;
    case SB_PAGEUP:
      return ScrollAction::kPageBack;
    case SB_PAGEDOWN:
      return ScrollAction::kPageForward;
    case SB_TOP:
      return ScrollAction::kToStart;
    case SB_BOTTOM:
      return ScrollAction::kToEnd;
    default:
      return ScrollAction::kToPosition;
  }
}

}  // namespace

void Win32GridControl::RegisterWindowClass() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &Win32GridControl::WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  registered = RegisterClassExW(&wc) != 0;
}

Win32GridControl::Win32GridControl(std::shared_ptr<GridModel> model, HWND parent, int id, int x, int y, int width,
                                   int height)
    : model_(std::move(model)), interaction_(*model_) {
  RegisterWindowClass();
  CreateWindowExW(ExtendedStyleForBorder(model_->settings().border), kClassName, L"",
                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_HSCROLL | WS_VSCROLL | WS_CLIPCHILDREN, x, y, width, height,
                  parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), this);
  if (!hwnd_) return;
  model_->SetObserver([this] { ModelChanged(); });
  UpdateScrollBars();
}

Win32GridControl::~Win32GridControl() {
  if (hwnd_) DestroyWindow(hwnd_);
  model_->SetObserver(nullptr);
  ReleaseFonts();
}

LRESULT CALLBACK Win32GridControl::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Win32GridControl*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32GridControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    self->model_->SetObserver(nullptr);
    self->hwnd_ = nullptr;
    self->editor_ = nullptr;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  return self->Handle(message, wparam, lparam);
}

LRESULT Win32GridControl::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_SIZE:
      interaction_.SetViewportSize(LOWORD(lparam), HIWORD(lparam));
      UpdateScrollBars();
      return 0;
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wparam);
      ReleaseFonts();
      if (LOWORD(lparam)) InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_HSCROLL:
      OnScroll(ScrollAxis::kHorizontal, LOWORD(wparam));
      return 0;
    case WM_VSCROLL:
      OnScroll(ScrollAxis::kVertical, LOWORD(wparam));
      return 0;
    case WM_MOUSEWHEEL:
      OnWheel(GET_WHEEL_DELTA_WPARAM(wparam));
      return 0;
    case WM_LBUTTONDOWN:
      if (editor_) FinishEditing(true);
      if (!hwnd_) return 0;
      SetFocus(hwnd_);
      if (interaction_.Press(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam))) SetCapture(hwnd_);
      return 0;
    case WM_MOUSEMOVE:
      pointer_shape_ = interaction_.Move(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      return 0;
    case WM_LBUTTONUP:
      interaction_.Release();
      if (GetCapture() == hwnd_) ReleaseCapture();
      return 0;
    case WM_CAPTURECHANGED:
      interaction_.Release();
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lparam) != HTCLIENT) break;
      // The parent decides first, as DefWindowProc lets it (a busy pointer).
      if (GetParent(hwnd_) && SendMessageW(GetParent(hwnd_), WM_SETCURSOR, wparam, lparam)) return TRUE;
      SetCursor(LoadCursor(nullptr, pointer_shape_ == PointerShape::kResizeColumn ? IDC_SIZEWE
                                    : pointer_shape_ == PointerShape::kResizeRow  ? IDC_SIZENS
                                                                                  : IDC_ARROW));
      return TRUE;
    case WM_LBUTTONDBLCLK:
      OnDoubleClick(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam), wparam);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;  // Tab and Esc stay with the window
    case WM_KEYDOWN:
      OnKeyDown(wparam);
      return 0;
    case kUpdateScrollBars:
      scroll_update_pending_ = false;
      UpdateScrollBars();
      return 0;
    case kEditorLostFocus:
      if (editor_ && reinterpret_cast<HWND>(wparam) == editor_) FinishEditing(true);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

void Win32GridControl::ModelChanged() {
  if (!hwnd_) return;
  InvalidateRect(hwnd_, nullptr, FALSE);
  // A load or a download changes thousands of cells in a row; the scroll
  // ranges, which sum every row, are brought up to date once afterwards.
  if (scroll_update_pending_) return;
  scroll_update_pending_ = PostMessageA(hwnd_, kUpdateScrollBars, 0, 0) != 0;
}

void Win32GridControl::UpdateScrollBars() {
  if (!hwnd_) return;
  interaction_.ClampOffset();
  auto apply = [this](int bar, const ScrollRange& range, int64_t position) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // The bar is hidden when the page covers the whole range.
    info.nMax = static_cast<int>(std::min<int64_t>(range.maximum + std::max<int64_t>(range.page, 1) - 1, INT_MAX));
    info.nPage = static_cast<UINT>(std::max<int64_t>(range.page, 1));
    info.nPos = static_cast<int>(position);
    SetScrollInfo(hwnd_, bar, &info, TRUE);
  };
  apply(SB_HORZ, interaction_.HorizontalRange(), interaction_.offset().x);
  apply(SB_VERT, interaction_.VerticalRange(), interaction_.offset().y);
  // Showing or hiding a bar resized the client area; WM_SIZE has taken the new size.
  if (editor_) {
    RECT r = ToRect(interaction_.EditorRect());
    MoveWindow(editor_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
}

void Win32GridControl::ShowOffset() {
  if (!hwnd_) return;
  SetScrollPos(hwnd_, SB_HORZ, static_cast<int>(interaction_.offset().x), TRUE);
  SetScrollPos(hwnd_, SB_VERT, static_cast<int>(interaction_.offset().y), TRUE);
  if (editor_) {
    RECT r = ToRect(interaction_.EditorRect());
    MoveWindow(editor_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void Win32GridControl::OnScroll(ScrollAxis axis, WORD request) {
  if (request == SB_ENDSCROLL) return;
  int64_t position = 0;
  if (request == SB_THUMBTRACK || request == SB_THUMBPOSITION) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_TRACKPOS;
    GetScrollInfo(hwnd_, axis == ScrollAxis::kHorizontal ? SB_HORZ : SB_VERT, &info);
    position = info.nTrackPos;  // the 32-bit position, not the message's 16 bits
  }
  interaction_.Scroll(axis, ScrollActionOf(request), position);
  ShowOffset();
}

void Win32GridControl::OnWheel(int delta) {
  // Fine-step wheels and touchpads send parts of a notch (WHEEL_DELTA); they add
  // up, the rest waiting for the next one, and a turn the other way starts afresh.
  UINT lines_per_notch = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines_per_notch, 0);
  if (lines_per_notch == 0) return;
  if ((delta > 0) != (wheel_delta_ > 0)) wheel_delta_ = 0;
  wheel_delta_ += delta;
  // One notch is a page when the system says so (WHEEL_PAGESCROLL), else that many lines.
  const bool pages = lines_per_notch == WHEEL_PAGESCROLL;
  const int per_step =
      pages ? WHEEL_DELTA : WHEEL_DELTA / static_cast<int>(std::min<UINT>(lines_per_notch, WHEEL_DELTA));
  const int steps = wheel_delta_ / per_step;
  if (steps == 0) return;
  wheel_delta_ -= steps * per_step;
  const ScrollAction action = steps > 0 ? (pages ? ScrollAction::kPageBack : ScrollAction::kLineBack)
                                        : (pages ? ScrollAction::kPageForward : ScrollAction::kLineForward);
  for (int i = 0; i < std::abs(steps); ++i) interaction_.Scroll(ScrollAxis::kVertical, action);
  ShowOffset();
}

void Win32GridControl::OnDoubleClick(int x, int y, WPARAM keys) {
  std::optional<bool> verdict;
  // The handler may show a box whose own message loop lets the user close
  // the window; the window is then gone, though this object lives on.
  if (double_click_) verdict = double_click_(x, y, KeyStateOf(keys));
  if (!hwnd_ || (verdict && !*verdict)) return;
  if (interaction_.DoubleClickOpensEditor(x, y)) StartEditing();
}

void Win32GridControl::OnKeyDown(WPARAM key) {
  const int key_state = CurrentKeyState();
  if (key == 'C' && key_state == kKeyCtrl) {
    if (std::optional<Text> text = interaction_.CopyText()) CopyToClipboard(*text);
    return;
  }
  switch (interaction_.Key(GridKeyOf(key), key_state)) {
    case GridKeyOutcome::kHandled:
      ShowOffset();
      return;
    case GridKeyOutcome::kStartEditor:
      StartEditing();
      return;
    case GridKeyOutcome::kIgnored:
      return;
  }
}

void Win32GridControl::CopyToClipboard(const Text& text) {
  // As UTF-16, so that the text comes through whatever the reader's code page.
  std::u16string wide = GbkToUtf16(text);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(char16_t));
  if (!memory) return;
  if (void* p = GlobalLock(memory)) {
    std::memcpy(p, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    GlobalUnlock(memory);
  }
  if (OpenClipboard(hwnd_)) {
    EmptyClipboard();
    if (SetClipboardData(CF_UNICODETEXT, memory)) memory = nullptr;
    CloseClipboard();
  }
  if (memory) GlobalFree(memory);
}

bool Win32GridControl::StartEditing() {
  if (!hwnd_ || editor_ || !interaction_.BeginEdit()) return false;
  RECT r = ToRect(interaction_.EditorRect());
  editor_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, r.left, r.top, r.right - r.left,
                            r.bottom - r.top, hwnd_, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!editor_) {
    interaction_.EndEdit(std::nullopt);
    return false;
  }
  SendMessageW(editor_, WM_SETFONT, reinterpret_cast<WPARAM>(font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  // A cell's text has no length limit: the editor takes as much as the system
  // allows (its default is 30,000 characters), and the text goes in through
  // WM_SETTEXT, since creation hands the window name on with a 16-bit length.
  SendMessageW(editor_, EM_SETLIMITTEXT, 0, 0);
  editor_opened_text_ = WideFromGbk(interaction_.EditorText());
  SetWindowTextW(editor_, editor_opened_text_.c_str());
  SetWindowLongPtrW(editor_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  editor_default_proc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(editor_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32GridControl::EditorProc)));
  const int length = GetWindowTextLengthW(editor_);
  SendMessageW(editor_, EM_SETSEL, length, length);  // the caret after the text, in view
  SendMessageW(editor_, EM_SCROLLCARET, 0, 0);
  SetFocus(editor_);
  return true;
}

void Win32GridControl::FinishEditing(bool commit) {
  if (!editor_) return;
  HWND editor = std::exchange(editor_, nullptr);
  std::optional<Text> text;
  if (commit) {
    int length = GetWindowTextLengthW(editor);
    std::wstring buffer(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
    buffer.resize(static_cast<size_t>(GetWindowTextW(editor, buffer.data(), static_cast<int>(buffer.size()))));
    // Left as it opened, the editor gives nothing back: not even a text whose
    // way through UTF-16 and back would not be byte for byte the cell's.
    if (buffer != editor_opened_text_) text = GbkFromWide(buffer);
  }
  const bool had_focus = GetFocus() == editor;
  interaction_.EndEdit(text);
  DestroyWindow(editor);
  if (had_focus && hwnd_) SetFocus(hwnd_);
}

LRESULT CALLBACK Win32GridControl::EditorProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<Win32GridControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return self->HandleEditor(hwnd, message, wparam, lparam);
}

LRESULT Win32GridControl::HandleEditor(HWND editor, UINT message, WPARAM wparam, LPARAM lparam) {
  const WNDPROC base = editor_default_proc_;
  switch (message) {
    case WM_GETDLGCODE:
      // Esc and Enter belong to the editor while it is open, not to the window.
      return CallWindowProcW(base, editor, message, wparam, lparam) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      if (wparam == VK_ESCAPE || wparam == VK_RETURN) {
        FinishEditing(wparam == VK_RETURN);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wparam == VK_ESCAPE || wparam == VK_RETURN) return 0;  // no beep
      break;
    case WM_KILLFOCUS:
      // Closing the editor inside its own focus change would destroy it under
      // the system's feet; the grid closes it once the change is over.
      if (hwnd_) PostMessageW(hwnd_, kEditorLostFocus, reinterpret_cast<WPARAM>(editor), 0);
      break;
    default:
      break;
  }
  return CallWindowProcW(base, editor, message, wparam, lparam);
}

HFONT Win32GridControl::FontFor(bool bold, bool italic, bool underline) {
  HFONT& font = variants_[(bold ? 1 : 0) | (italic ? 2 : 0) | (underline ? 4 : 0)];
  if (!font) {
    LOGFONTW lf{};
    GetObjectW(font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    font = CreateFontIndirectW(&lf);
  }
  return font;
}

void Win32GridControl::ReleaseFonts() {
  for (HFONT& font : variants_) {
    if (font) DeleteObject(font);
    font = nullptr;
  }
}

void Win32GridControl::Paint() {
  PAINTSTRUCT ps;
  HDC target = BeginPaint(hwnd_, &ps);
  const RECT dirty = ps.rcPaint;
  const int width = dirty.right - dirty.left, height = dirty.bottom - dirty.top;
  if (width <= 0 || height <= 0) {
    EndPaint(hwnd_, &ps);
    return;
  }
  // Drawn off screen and copied in one go, so the table does not flicker while it fills.
  HDC dc = CreateCompatibleDC(target);
  HBITMAP bitmap = CreateCompatibleBitmap(target, width, height);
  HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
  SetViewportOrgEx(dc, -dirty.left, -dirty.top, nullptr);
  HGDIOBJ old_font = SelectObject(dc, FontFor(false, false, false));
  SetBkMode(dc, TRANSPARENT);
  FillRect(dc, &dirty, GetSysColorBrush(COLOR_WINDOW));

  const GridSettings& s = model_->settings();
  HPEN grid_pen = CreatePen(PS_SOLID, std::max(0, s.grid_line_width), s.grid_line_colour);
  HPEN focus_pen = CreatePen(PS_INSIDEFRAME, kFocusFrameWidth, s.focus_frame_colour);
  HGDIOBJ old_pen = SelectObject(dc, grid_pen);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  RECT client;
  GetClientRect(hwnd_, &client);
  for (const PaintBand& band :
       PlanPaint(*model_, interaction_.offset(), client.right, client.bottom, {dirty.left, dirty.top, width, height})) {
    SaveDC(dc);
    RECT clip = ToRect(band.clip);
    IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    for (const CellLook& cell : band.cells) {
      RECT rect = ToRect(cell.rect);
      SetDCBrushColor(dc, cell.button_face_background ? GetSysColor(COLOR_BTNFACE) : cell.background);
      FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
      if (!cell.text.empty()) {
        SelectObject(dc, FontFor(cell.bold, cell.italic, cell.underline));
        SetTextColor(dc, cell.text_colour);
        RECT text_rect = ToRect(cell.text_rect);
        std::wstring text = WideFromGbk(cell.text);
        DrawTextW(dc, text.c_str(), static_cast<int>(std::min<size_t>(text.size(), INT_MAX)), &text_rect,
                  cell.format & kDrawableFormat);
      }
      SelectObject(dc, grid_pen);
      if (cell.bottom_line) {
        MoveToEx(dc, rect.left, rect.bottom - 1, nullptr);
        LineTo(dc, rect.right, rect.bottom - 1);
      }
      if (cell.right_line) {
        MoveToEx(dc, rect.right - 1, rect.top, nullptr);
        LineTo(dc, rect.right - 1, rect.bottom);
      }
      if (cell.focus_frame) {
        SelectObject(dc, focus_pen);
        RECT f = ToRect(*cell.focus_frame);
        Rectangle(dc, f.left, f.top, f.right + 1, f.bottom + 1);
      }
    }
    RestoreDC(dc, -1);
  }
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_font);
  DeleteObject(grid_pen);
  DeleteObject(focus_pen);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  BitBlt(target, dirty.left, dirty.top, width, height, dc, 0, 0, SRCCOPY);
  SelectObject(dc, old_bitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  EndPaint(hwnd_, &ps);
}
