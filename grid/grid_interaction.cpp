/*
 * Points in viewport pixels go through HitTest with the current offset, and the hit decides
 * between grabbing a divider, moving the focus and leaving the grid alone. Changes of the view end
 * in ScrollTo, which clamps against ranges worked out afresh from the model and the viewport. A
 * drag lives in the dragging fields from Press through Move to Release, and an edit lives in the
 * editor fields from BeginEdit to EndEdit. Arrow and paging keys compute a target that may lie
 * outside the table and leave it to MoveFocus to pull it back.
 */
#include "grid/grid_interaction.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

constexpr int64_t kColumnScrollStep = 20;
constexpr int64_t kMaxScrollPosition = INT32_MAX;

// A total of 1000 in a view of 300 gives a maximum of 700 and a page of 300. A total of 200 gives
// -100, which clamps to 0, so content smaller than the view cannot scroll.
ScrollRange RangeFor(int64_t total, int64_t view, int64_t step) {
  return {std::clamp<int64_t>(total - view, 0, kMaxScrollPosition), std::max<int64_t>(0, view), step};
}

}  // namespace

void GridInteraction::SetViewportSize(int64_t width, int64_t height) {
  viewport_width_ = std::max<int64_t>(0, width);
  viewport_height_ = std::max<int64_t>(0, height);
  // A larger viewport lowers the maximum: with a total of 1000 and offset 700, growing the view
  // from 300 to 500 must pull the offset back to 500.
  ClampOffset();
}

ScrollRange GridInteraction::HorizontalRange() const {
  return RangeFor(TotalWidth(model_), viewport_width_, kColumnScrollStep);
}

ScrollRange GridInteraction::VerticalRange() const {
  int32_t row_height = model_.settings().default_row_height;
  // A default row height of 0 would make the line actions stand still, so the column step takes
  // its place.
  return RangeFor(TotalHeight(model_), viewport_height_, row_height > 0 ? row_height : kColumnScrollStep);
}

void GridInteraction::ScrollTo(ScrollOffset offset) {
  offset_.x = std::clamp<int64_t>(offset.x, 0, HorizontalRange().maximum);
  offset_.y = std::clamp<int64_t>(offset.y, 0, VerticalRange().maximum);
}

void GridInteraction::Scroll(ScrollAxis axis, ScrollAction action, int64_t position) {
  const bool horizontal = axis == ScrollAxis::kHorizontal;
  const ScrollRange range = horizontal ? HorizontalRange() : VerticalRange();
  int64_t at = horizontal ? offset_.x : offset_.y;
  switch (action) {
    case ScrollAction::kLineBack:
      at -= range.step;
      break;
    case ScrollAction::kLineForward:
      at += range.step;
      break;
    case ScrollAction::kPageBack:
      // A viewport without size has a page of 0; the minimum of 1 still lets the action move.
      at -= std::max<int64_t>(1, range.page);
      break;
    case ScrollAction::kPageForward:
      at += std::max<int64_t>(1, range.page);
      break;
    case ScrollAction::kToStart:
      at = 0;
      break;
    case ScrollAction::kToEnd:
      at = range.maximum;
      break;
    case ScrollAction::kToPosition:
      at = position;
      break;
  }
  // The other axis is carried over unchanged. The switch may leave the range on either side, since
  // ScrollTo clamps the result.
  ScrollOffset to = offset_;
  (horizontal ? to.x : to.y) = at;
  ScrollTo(to);
}

// Dividers are tried before cells, so a press on a divider whose resizing is switched on does not
// move the focus. With resizing off, the press falls through to the cell below.
bool GridInteraction::Press(int64_t x, int64_t y) {
  GridHit hit = HitTest(model_, offset_, x, y);
  const GridSettings& s = model_.settings();
  if (hit.column_divider >= 0 && s.column_resizing) {
    dragging_column_ = hit.column_divider;
    // Move measures from this origin and start size, not from the previous event, so clamping
    // along the way adds up to no drift.
    drag_origin_ = x;
    drag_start_size_ = model_.ColumnWidth(hit.column_divider);
    return true;
  }
  if (hit.row_divider >= 0 && s.row_resizing) {
    dragging_row_ = hit.row_divider;
    drag_origin_ = y;
    drag_start_size_ = model_.RowHeight(hit.row_divider);
    return true;
  }
  // SetFocusCell raises fixed coordinates into the data area, so without this test a press on a
  // heading would focus a cell that was not pressed.
  if (hit.row >= 0 && !model_.IsFixed(hit.row, hit.column)) {
    model_.SetFocusCell(hit.row, hit.column);
    model_.NotifyChanged();
  }
  return false;
}

PointerShape GridInteraction::Move(int64_t x, int64_t y) {
  // A column 80 wide grabbed at x 200 becomes 110 with the pointer at 230. At 100 the sum is -20,
  // which becomes 0; the model ignores negative sizes, so unclamped it would keep its last width.
  auto dragged = [this](int64_t delta) {
    return static_cast<int32_t>(std::clamp<int64_t>(drag_start_size_ + delta, 0, INT32_MAX));
  };
  if (dragging_column_ >= 0) {
    // The table may shrink during a drag. The resize shape then stays until Release, but no size
    // is written.
    if (dragging_column_ < model_.ColumnCount()) model_.SetColumnWidth(dragging_column_, dragged(x - drag_origin_));
    return PointerShape::kResizeColumn;
  }
  if (dragging_row_ >= 0) {
    if (dragging_row_ < model_.RowCount()) model_.SetRowHeight(dragging_row_, dragged(y - drag_origin_));
    return PointerShape::kResizeRow;
  }
  GridHit hit = HitTest(model_, offset_, x, y);
  const GridSettings& s = model_.settings();
  if (hit.column_divider >= 0 && s.column_resizing) return PointerShape::kResizeColumn;
  if (hit.row_divider >= 0 && s.row_resizing) return PointerShape::kResizeRow;
  return PointerShape::kArrow;
}

int32_t GridInteraction::DataRowAt(int64_t x, int64_t y) const {
  GridHit hit = HitTest(model_, offset_, x, y);
  return hit.row >= model_.FixedRowCount() ? hit.row : -1;
}

bool GridInteraction::DoubleClickOpensEditor(int64_t x, int64_t y) const {
  GridHit hit = HitTest(model_, offset_, x, y);
  // The test for a row of at least 0 keeps a miss from matching the -1 that stands for no focus.
  return hit.row >= 0 && hit.row == model_.GetCursorRow() && hit.column == model_.FocusColumn();
}

void GridInteraction::MoveFocus(int32_t row, int32_t column) {
  const GridModel& g = model_;
  // Without a data cell the lower bound below would exceed the upper one, which std::clamp does
  // not allow.
  if (g.RowCount() <= g.FixedRowCount() || g.ColumnCount() <= g.FixedColumnCount()) return;
  row = std::clamp(row, g.FixedRowCount(), g.RowCount() - 1);
  column = std::clamp(column, g.FixedColumnCount(), g.ColumnCount() - 1);
  model_.SetFocusCell(row, column);
  ScrollTo(ScrollToShow(g, offset_, row, column, viewport_width_, viewport_height_));
  // SetFocusCell does not notify, and notifying last lets the observer see the new focus and the
  // new offset together.
  model_.NotifyChanged();
}

GridKeyOutcome GridInteraction::Key(GridKey key, int key_state) {
  const int32_t row = model_.GetCursorRow(), column = model_.FocusColumn();
  const bool has_focus_cell = model_.CellExists(row, column);
  // Without a focus cell the first arrow press lands on the first data cell.
  const int32_t here_row = has_focus_cell ? row : 0, here_column = has_focus_cell ? column : 0;
  // A view of 300 with rows of 24 pages by 12 rows. The inner minimum prevents a division by 0,
  // the outer one keeps a page from being no move at all.
  const int32_t page =
      static_cast<int32_t>(std::max<int64_t>(1, viewport_height_ / std::max(1, model_.settings().default_row_height)));
  const bool ctrl = key_state & kKeyCtrl;
  switch (key) {
    case GridKey::kUp:
      MoveFocus(has_focus_cell ? row - 1 : 0, here_column);
      return GridKeyOutcome::kHandled;
    case GridKey::kDown:
      MoveFocus(has_focus_cell ? row + 1 : 0, here_column);
      return GridKeyOutcome::kHandled;
    case GridKey::kLeft:
      MoveFocus(here_row, has_focus_cell ? column - 1 : 0);
      return GridKeyOutcome::kHandled;
    case GridKey::kRight:
    case GridKey::kTab:
      // In the last column the target is clamped back, so Tab stays there and does not wrap to the
      // next row.
      MoveFocus(here_row, has_focus_cell ? column + 1 : 0);
      return GridKeyOutcome::kHandled;
    case GridKey::kPageUp:
      MoveFocus(row - page, column);
      return GridKeyOutcome::kHandled;
    case GridKey::kPageDown:
      MoveFocus(row + page, column);
      return GridKeyOutcome::kHandled;
    case GridKey::kHome:
      // Column 0 may be fixed; MoveFocus raises it to the first data column. End likewise passes
      // counts, one past the last index, and is clamped down.
      MoveFocus(ctrl ? 0 : row, 0);
      return GridKeyOutcome::kHandled;
    case GridKey::kEnd:
      MoveFocus(ctrl ? model_.RowCount() : row, model_.ColumnCount());
      return GridKeyOutcome::kHandled;
    case GridKey::kF2:
    case GridKey::kEnter:
      // Returned even for a cell the user may not change: BeginEdit makes that check.
      return GridKeyOutcome::kStartEditor;
    case GridKey::kDelete:
      if (model_.IsUserEditable(row, column)) model_.SetCellTextAsEdited(row, column, Text());
      return GridKeyOutcome::kHandled;
    case GridKey::kOther:
      break;
  }
  return GridKeyOutcome::kIgnored;
}

// An empty cell gives an empty text, which differs from the nullopt of no focus cell.
std::optional<Text> GridInteraction::CopyText() const {
  if (!model_.CellExists(model_.GetCursorRow(), model_.FocusColumn())) return std::nullopt;
  return model_.CellAt(model_.GetCursorRow(), model_.FocusColumn()).text;
}

bool GridInteraction::BeginEdit() {
  const int32_t row = model_.GetCursorRow(), column = model_.FocusColumn();
  if (IsEditing() || !model_.IsUserEditable(row, column)) return false;
  editor_row_ = row;
  editor_column_ = column;
  editor_opened_text_ = model_.CellAt(row, column).text;
  return true;
}

PixelRect GridInteraction::EditorRect() const {
  if (!model_.CellExists(editor_row_, editor_column_)) return {};
  // Only the cell's part in view: an editor wider than the view would keep
  // its caret, and the text typed there, beyond the view's edge.
  const PixelRect cell = CellRect(model_, offset_, editor_row_, editor_column_);
  // Scrolled cells slide under the fixed area, so it bounds the editor. With a fixed width of 50,
  // a cell at x 30 and 100 wide gives left 50, right 130 and a width of 80.
  const int64_t left = std::max(cell.x, FixedWidth(model_)), top = std::max(cell.y, FixedHeight(model_));
  const int64_t right = std::min(cell.x + cell.width, viewport_width_);
  const int64_t bottom = std::min(cell.y + cell.height, viewport_height_);
  return {left, top, std::max<int64_t>(0, right - left), std::max<int64_t>(0, bottom - top)};
}

bool GridInteraction::EndEdit(const std::optional<Text>& committed) {
  if (!IsEditing()) return false;
  // The editor state is cleared before the write, because the write calls observers: they find
  // IsEditing false, and a nested EndEdit does nothing.
  const int32_t row = std::exchange(editor_row_, -1), column = std::exchange(editor_column_, -1);
  const Text opened = std::exchange(editor_opened_text_, Text());
  // The table may have been reloaded under the editor; write only into a cell that is still there.
  if (committed && *committed != opened && model_.CellExists(row, column)) {
    model_.SetCellTextAsEdited(row, column, *committed);
  }
  return true;
}
