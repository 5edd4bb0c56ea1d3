// What the user does to the table (pointer, keys, scroll bars, the in-place
// editor), turned into changes of the model and of the view without a toolkit:
// the Qt widget and the Win32 control forward their events here and only draw.
#pragma once

#include <cstdint>
#include <optional>

#include "grid/grid_geometry.h"
#include "grid/grid_model.h"

// Key-state bits of the double-click event and of key presses.
enum GridKeyState : int { kKeyCtrl = 1, kKeyShift = 2, kKeyAlt = 4 };

// The keys the grid reacts to; every other key belongs to the window.
enum class GridKey { kUp, kDown, kLeft, kRight, kTab, kPageUp, kPageDown, kHome, kEnd, kF2, kEnter, kDelete, kOther };

// What a toolkit must do after a key press.
enum class GridKeyOutcome {
  kIgnored,      // the grid does not take the key: the window may
  kHandled,      // the model or view changed: repaint
  kStartEditor,  // open the in-place editor on the focus cell
};

enum class PointerShape { kArrow, kResizeColumn, kResizeRow };

// One scroll bar: positions run from 0 to `maximum`.
struct ScrollRange {
  int64_t maximum = 0;
  int64_t page = 0;
  int64_t step = 0;
};

enum class ScrollAxis { kHorizontal, kVertical };
enum class ScrollAction { kLineBack, kLineForward, kPageBack, kPageForward, kToStart, kToEnd, kToPosition };

class GridInteraction {
 public:
  // The model must outlive the interaction.
  explicit GridInteraction(GridModel& model) : model_(model) {}

  // --- view and scrolling ----------------------------------------------------
  // The cell area's size in pixels (inside the frame and the scroll bars).
  void SetViewportSize(int64_t width, int64_t height);
  int64_t viewport_width() const { return viewport_width_; }
  int64_t viewport_height() const { return viewport_height_; }
  // Ranges for the current model and viewport; scroll bars hold at most 32 bits.
  ScrollRange HorizontalRange() const;
  ScrollRange VerticalRange() const;
  ScrollOffset offset() const { return offset_; }
  // Moves the view, kept within the ranges.
  void ScrollTo(ScrollOffset offset);
  // A scroll-bar or wheel action on one axis; `position` is read for kToPosition.
  void Scroll(ScrollAxis axis, ScrollAction action, int64_t position = 0);
  // Keeps the view within the ranges after the model shrank.
  void ClampOffset() { ScrollTo(offset_); }

  // --- pointer -----------------------------------------------------------------
  // A left-button press at a viewport point: grabs a divider where the grid
  // allows resizing, or gives a non-fixed cell the focus. True when the grab
  // started, so the toolkit captures the pointer.
  bool Press(int64_t x, int64_t y);
  // Pointer motion: resizes the grabbed row or column. The shape to show.
  PointerShape Move(int64_t x, int64_t y);
  void Release() { dragging_column_ = dragging_row_ = -1; }
  bool IsDragging() const { return dragging_column_ >= 0 || dragging_row_ >= 0; }
  // The data row (not a fixed row) of the cell under a viewport point, on any
  // column, fixed ones included; -1 when the point is on no such cell.
  int32_t DataRowAt(int64_t x, int64_t y) const;
  // After the double-click handler let the grid go on: whether the point lies
  // on the focus cell, where the grid opens its editor.
  bool DoubleClickOpensEditor(int64_t x, int64_t y) const;

  // --- keyboard ------------------------------------------------------------------
  GridKeyOutcome Key(GridKey key, int key_state);
  // The text Ctrl+C copies: the focus cell's, or nothing without a focus cell.
  std::optional<Text> CopyText() const;

  // --- in-place editor -------------------------------------------------------------
  // Starts editing the focus cell when the user may change it; false otherwise
  // or when an editor is already open. The toolkit then shows its editor over
  // EditorRect() with EditorText(), the cell's text as the editor opened.
  bool BeginEdit();
  bool IsEditing() const { return editor_row_ >= 0; }
  // The editor's place: the part of its cell in view, in viewport pixels.
  PixelRect EditorRect() const;
  const Text& EditorText() const { return editor_opened_text_; }
  // Closes the editor; a committed text that differs from the one the editor
  // opened with is written as the user's edit. An editor the user left as it
  // opened writes nothing, so a download that rewrote the cell meanwhile keeps
  // its text. False when no editor was open.
  bool EndEdit(const std::optional<Text>& committed);

 private:
  void MoveFocus(int32_t row, int32_t column);

  GridModel& model_;
  int64_t viewport_width_ = 0, viewport_height_ = 0;
  ScrollOffset offset_;
  int32_t dragging_column_ = -1, dragging_row_ = -1;
  int64_t drag_origin_ = 0;
  int32_t drag_start_size_ = 0;
  int32_t editor_row_ = -1, editor_column_ = -1;
  Text editor_opened_text_;
};
