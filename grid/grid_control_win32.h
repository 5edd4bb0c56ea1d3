// The on-screen table on Win32 (the Qt one is grid_widget_qt.h): a child window
// that paints a GridModel with GDI, scrolls it, lets the user move the focus,
// drag dividers, edit cells in an EDIT control and copy a cell's text. What
// each event does is GridInteraction's; this class draws and wires window
// messages.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "grid/grid_interaction.h"
#include "grid/grid_model.h"

class Win32GridControl {
 public:
  // Runs before the grid's own double-click handling with the pointer in
  // client pixels and the key state (GridKeyState bits); false cancels it.
  using DoubleClickHandler = std::function<std::optional<bool>(int x, int y, int key_state)>;

  // Creates the control's window as a child of `parent` with an outer size
  // and position in the parent's client pixels. The object must outlive the
  // window; the window may be destroyed with its parent at any time.
  Win32GridControl(std::shared_ptr<GridModel> model, HWND parent, int id, int x, int y, int width, int height);
  ~Win32GridControl();
  Win32GridControl(const Win32GridControl&) = delete;
  Win32GridControl& operator=(const Win32GridControl&) = delete;

  // Null when the window could not be created or has been destroyed.
  HWND hwnd() const { return hwnd_; }
  GridModel& model() { return *model_; }
  const std::shared_ptr<GridModel>& shared_model() const { return model_; }
  void SetDoubleClickHandler(DoubleClickHandler handler) { double_click_ = std::move(handler); }
  // The data row under a point of the cell area (the handler's x, y); -1 for none.
  int32_t DataRowAt(int x, int y) const { return interaction_.DataRowAt(x, y); }
  bool IsEditing() const { return editor_ != nullptr; }
  HWND editor() const { return editor_; }
  // Opens the in-place editor on the focus cell when the user may edit it.
  bool StartEditing();

 private:
  static void RegisterWindowClass();
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK EditorProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT HandleEditor(HWND editor, UINT message, WPARAM wparam, LPARAM lparam);

  void Paint();
  void ModelChanged();
  void UpdateScrollBars();
  // Brings the scroll bars and the editor to the interaction's view and repaints.
  void ShowOffset();
  void OnScroll(ScrollAxis axis, WORD request);
  // A WM_MOUSEWHEEL's delta, in parts of WHEEL_DELTA.
  void OnWheel(int delta);
  void OnDoubleClick(int x, int y, WPARAM keys);
  void OnKeyDown(WPARAM key);
  void CopyToClipboard(const Text& text);
  void FinishEditing(bool commit);
  // A font for the cell look's weight, slant and underline, made from the control's font.
  HFONT FontFor(bool bold, bool italic, bool underline);
  void ReleaseFonts();

  std::shared_ptr<GridModel> model_;
  GridInteraction interaction_;
  DoubleClickHandler double_click_;
  HWND hwnd_ = nullptr;
  HWND editor_ = nullptr;
  WNDPROC editor_default_proc_ = nullptr;
  std::wstring editor_opened_text_;  // what the editor showed when it opened
  HFONT font_ = nullptr;             // set by WM_SETFONT; the system's when null
  HFONT variants_[8] = {};           // bold, italic and underline combinations of font_
  PointerShape pointer_shape_ = PointerShape::kArrow;
  bool scroll_update_pending_ = false;
  int wheel_delta_ = 0;  // the wheel's turn not yet scrolled
};
