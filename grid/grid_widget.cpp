/*
 * Draws the grid in the viewport and turns mouse and keyboard input into calls on the shared
 * model. The model reports changes back through its observer, which asks for a repaint and queues
 * one update of the scroll ranges. The scroll bars hold the only copy of the scroll position, in
 * pixels, and painting, hit testing and editor placement all read it through Offset. The in-place
 * editor is a line edit inside the viewport: StartEditing opens it for the focus cell, and
 * FinishEditing closes it and may write its text back.
 */
#include "grid/grid_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>

#include "platform/encoding.h"

namespace {

// Red is in the low byte: 0x0000FF is pure red. The top byte is dropped, so kDefaultColour would
// come out black; paintEvent tests for it before converting a cell's or the fixed background.
QColor FromColorRef(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Masking counts stored GBK bytes, so a two-byte character shows as two stars.
QString CellText(const Cell& cell) {
  if (cell.masked) return QString(static_cast<qsizetype>(cell.text.size()), QLatin1Char('*'));
  return QString::fromStdU16String(GbkToUtf16(cell.text));
}

// kDtLeft is 0 and cannot be tested as a bit, so left is what remains, and centre wins when both
// other bits are set. Wrapping needs the single-line bit to be clear. The default format 0x824
// gives left, vertically centred, no wrapping.
int AlignmentOf(uint32_t format) {
  int flags = (format & kDtCenter) ? Qt::AlignHCenter : (format & kDtRight) ? Qt::AlignRight : Qt::AlignLeft;
  flags |= (format & kDtVCenter) ? Qt::AlignVCenter : Qt::AlignTop;
  if (!(format & kDtSingleLine) && (format & kDtWordBreak)) flags |= Qt::TextWordWrap;
  return flags;
}

}  // namespace

GridWidget::GridWidget(std::shared_ptr<GridModel> model, QWidget* parent)
    : QAbstractScrollArea(parent), model_(std::move(model)) {
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  // Without tracking, move events arrive only while a button is held, and the cursor could not
  // change over a divider.
  viewport()->setMouseTracking(true);
  model_->SetObserver([this] { ModelChanged(); });
  UpdateScrollBars();
}

// The observer captures this widget, and the shared model can outlive it, so the observer has to
// go first.
GridWidget::~GridWidget() { model_->SetObserver(nullptr); }

void GridWidget::ModelChanged() {
  viewport()->update();
  // A load or a download changes thousands of cells in a row; the scroll
  // ranges, which sum every row, are brought up to date once afterwards.
  if (scroll_update_pending_) return;
  scroll_update_pending_ = true;
  // The queued call runs from the event loop, after the code that is changing the model has
  // returned. Qt drops it if this widget is destroyed before then.
  QMetaObject::invokeMethod(
      this,
      [this] {
        scroll_update_pending_ = false;
        UpdateScrollBars();
      },
      Qt::QueuedConnection);
}

ScrollOffset GridWidget::Offset() const { return {horizontalScrollBar()->value(), verticalScrollBar()->value()}; }

// The range is what does not fit: 1000 pixels of rows in a 400 pixel viewport scroll from 0 to
// 600, and a table that fits gets 0 to 0. Totals are 64-bit, so they are clamped before the cast
// to int.
void GridWidget::UpdateScrollBars() {
  const GridModel& g = *model_;
  QSize view = viewport()->size();
  int64_t extra_w = TotalWidth(g) - view.width();
  int64_t extra_h = TotalHeight(g) - view.height();
  horizontalScrollBar()->setRange(0, static_cast<int>(std::clamp<int64_t>(extra_w, 0, INT32_MAX)));
  verticalScrollBar()->setRange(0, static_cast<int>(std::clamp<int64_t>(extra_h, 0, INT32_MAX)));
  horizontalScrollBar()->setPageStep(view.width());
  verticalScrollBar()->setPageStep(view.height());
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setSingleStep(g.settings().default_row_height > 0 ? g.settings().default_row_height : 20);
}

// The rectangle is in viewport pixels at the current scroll position, so it is out of date after
// scrolling. A cell that does not exist gives an empty rectangle.
QRect GridWidget::VisualCellRect(int32_t row, int32_t column) const {
  if (!model_->CellExists(row, column)) return {};
  PixelRect r = CellRect(*model_, Offset(), row, column);
  return QRect(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width), static_cast<int>(r.height));
}

void GridWidget::paintEvent(QPaintEvent* event) {
  const GridModel& g = *model_;
  const GridSettings& s = g.settings();
  QPainter painter(viewport());
  const QRect dirty = event->rect();
  // The cells may end before the viewport does, so the area beyond the last row and column needs
  // its own fill.
  painter.fillRect(dirty, palette().color(QPalette::Base));
  const ScrollOffset offset = Offset();
  const int64_t fixed_w = FixedWidth(g), fixed_h = FixedHeight(g);
  const QColor fixed_bg =
      s.fixed_background == kDefaultColour ? palette().color(QPalette::Button) : FromColorRef(s.fixed_background);
  QPen grid_pen(FromColorRef(s.grid_line_colour));
  // Qt draws a pen of width 0 as a line one pixel wide.
  grid_pen.setWidth(std::max(0, s.grid_line_width));

  // Scrolled cells first, then the fixed bands over them, then the corner.
  for (int pass = 0; pass < 4; ++pass) {
    bool fixed_rows_pass = pass == 1 || pass == 3, fixed_cols_pass = pass == 2 || pass == 3;
    // Each pass sets its own clip, pen and font; save and restore keep them from reaching the next
    // pass, and the skip below must restore too.
    painter.save();
    QRect clip(fixed_cols_pass ? 0 : static_cast<int>(fixed_w), fixed_rows_pass ? 0 : static_cast<int>(fixed_h),
               fixed_cols_pass ? static_cast<int>(fixed_w) : viewport()->width(),
               fixed_rows_pass ? static_cast<int>(fixed_h) : viewport()->height());
    clip = clip.intersected(dirty);
    if (clip.isEmpty()) {
      painter.restore();
      continue;
    }
    painter.setClipRect(clip);
    int32_t r_begin = fixed_rows_pass ? 0 : g.FixedRowCount();
    int32_t r_end = fixed_rows_pass ? g.FixedRowCount() : g.RowCount();
    int32_t c_begin = fixed_cols_pass ? 0 : g.FixedColumnCount();
    int32_t c_end = fixed_cols_pass ? g.FixedColumnCount() : g.ColumnCount();
    int64_t y = fixed_rows_pass ? 0 : fixed_h - offset.y;
    // QRect::bottom is the last row inside, so 1 is added to get the edge: a clip with top 24 and
    // height 100 has bottom 123, and rows starting at 124 or later are left out.
    for (int32_t r = r_begin; r < r_end && y < clip.bottom() + 1; ++r) {
      int64_t h = g.RowHeight(r);
      if (y + h > clip.top()) {
        int64_t x = fixed_cols_pass ? 0 : fixed_w - offset.x;
        for (int32_t c = c_begin; c < c_end && x < clip.right() + 1; ++c) {
          int64_t w = g.ColumnWidth(c);
          if (x + w > clip.left()) {
            const Cell& cell = g.CellAt(r, c);
            QRect rect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
            bool fixed = g.IsFixed(r, c);
            QColor bg = fixed ? fixed_bg
                              : FromColorRef(cell.background == kDefaultColour ? s.cell_background : cell.background);
            painter.fillRect(rect, bg);
            painter.setPen(FromColorRef(cell.text_colour == kDefaultColour ? s.cell_text_colour : cell.text_colour));
            // The painter's font carries over from the cell before, so all three attributes are
            // set each time, also when they are off.
            QFont font = painter.font();
            font.setBold(cell.font.weight >= 700);
            font.setItalic(cell.font.italic != 0);
            font.setUnderline(cell.font.underline != 0);
            painter.setFont(font);
            painter.drawText(rect.adjusted(3, 1, -3, -1), AlignmentOf(cell.format), CellText(cell));
            if (s.grid_lines != 0) {
              // The pen still has the text colour here. Both lines run on the cell's own last
              // pixels, so the fill of the next cell does not cover them.
              painter.setPen(grid_pen);
              if (s.grid_lines & 1) painter.drawLine(rect.bottomLeft(), rect.bottomRight());
              if (s.grid_lines & 2) painter.drawLine(rect.topRight(), rect.bottomRight());
            }
            if (r == g.FocusRow() && c == g.FocusColumn()) {
              QPen focus_pen(FromColorRef(s.focus_frame_colour));
              focus_pen.setWidth(2);
              painter.setPen(focus_pen);
              // The pen is two pixels wide and straddles the outline, so the rectangle is pulled
              // in to keep the frame within the cell.
              painter.drawRect(rect.adjusted(1, 1, -2, -2));
            }
          }
          x += w;
        }
      }
      y += h;
    }
    painter.restore();
  }
}

// Callers may pass targets outside the table or in the fixed area; the clamp brings them to the
// nearest scrollable cell. With 10 rows of which 1 is fixed, row 0 becomes 1 and row 10 becomes 9.
// The early return also guarantees that the clamp's lower bound does not exceed its upper one.
void GridWidget::MoveFocus(int32_t row, int32_t column) {
  const GridModel& g = *model_;
  if (g.RowCount() <= g.FixedRowCount() || g.ColumnCount() <= g.FixedColumnCount()) return;
  row = std::clamp(row, g.FixedRowCount(), g.RowCount() - 1);
  column = std::clamp(column, g.FixedColumnCount(), g.ColumnCount() - 1);
  model_->SetFocusCell(row, column);
  ScrollOffset to = ScrollToShow(g, Offset(), row, column, viewport()->width(), viewport()->height());
  horizontalScrollBar()->setValue(static_cast<int>(to.x));
  verticalScrollBar()->setValue(static_cast<int>(to.y));
  viewport()->update();
}

void GridWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The open edit is committed before the hit test, so its text is stored before the focus can
  // move or a drag can start.
  if (editor_) FinishEditing(true);
  QPoint p = event->position().toPoint();
  GridHit hit = HitTest(*model_, Offset(), p.x(), p.y());
  const GridSettings& s = model_->settings();
  // Dividers come before cells. When resizing is switched off, a press on a divider goes on to
  // select the cell under it.
  if (hit.column_divider >= 0 && s.column_resizing) {
    dragging_column_ = hit.column_divider;
    drag_origin_ = p.x();
    drag_start_size_ = model_->ColumnWidth(hit.column_divider);
    return;
  }
  if (hit.row_divider >= 0 && s.row_resizing) {
    dragging_row_ = hit.row_divider;
    drag_origin_ = p.y();
    drag_start_size_ = model_->RowHeight(hit.row_divider);
    return;
  }
  if (hit.row >= 0 && !model_->IsFixed(hit.row, hit.column)) {
    model_->SetFocusCell(hit.row, hit.column);
    viewport()->update();
  }
}

void GridWidget::mouseMoveEvent(QMouseEvent* event) {
  QPoint p = event->position().toPoint();
  if (dragging_column_ >= 0) {
    // The size is worked out from where the drag began, not from the last move, so rounding at 0
    // does not build up: width 60 pressed at x 100 gives 90 at x 130, 0 at x 20, and 60 again back
    // at 100.
    model_->SetColumnWidth(dragging_column_, std::max(0, drag_start_size_ + p.x() - drag_origin_));
    return;
  }
  if (dragging_row_ >= 0) {
    model_->SetRowHeight(dragging_row_, std::max(0, drag_start_size_ + p.y() - drag_origin_));
    return;
  }
  GridHit hit = HitTest(*model_, Offset(), p.x(), p.y());
  const GridSettings& s = model_->settings();
  if (hit.column_divider >= 0 && s.column_resizing) {
    viewport()->setCursor(Qt::SplitHCursor);
  } else if (hit.row_divider >= 0 && s.row_resizing) {
    viewport()->setCursor(Qt::SplitVCursor);
  } else {
    viewport()->unsetCursor();
  }
}

void GridWidget::mouseReleaseEvent(QMouseEvent*) { dragging_column_ = dragging_row_ = -1; }

void GridWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  int keys = 0;
  if (event->modifiers() & Qt::ControlModifier) keys |= kCtrl;
  if (event->modifiers() & Qt::ShiftModifier) keys |= kShift;
  if (event->modifiers() & Qt::AltModifier) keys |= kAlt;
  QPoint p = event->position().toPoint();
  // The handler can run any code, including code that destroys this widget, so no member is
  // touched afterwards until the guard has been checked.
  QPointer<GridWidget> alive(this);
  std::optional<bool> verdict;
  if (double_click_) verdict = double_click_(p.x(), p.y(), keys);
  // Only an explicit false cancels; a handler that returns no value lets editing go ahead.
  if (!alive || (verdict && !*verdict)) return;
  // The hit test comes after the handler, which may have changed the table or the scroll position.
  GridHit hit = HitTest(*model_, Offset(), p.x(), p.y());
  if (hit.row == model_->FocusRow() && hit.column == model_->FocusColumn()) StartEditing();
}

bool GridWidget::StartEditing() {
  int32_t row = model_->FocusRow(), column = model_->FocusColumn();
  if (editor_ || !model_->IsUserEditable(row, column)) return false;
  // The cell is remembered because the focus can move while the editor is open; the commit goes to
  // this cell, not to the focus.
  editor_row_ = row;
  editor_column_ = column;
  editor_ = new QLineEdit(viewport());
  editor_->setFrame(false);
  editor_->setText(QString::fromStdU16String(GbkToUtf16(model_->CellAt(row, column).text)));
  editor_->setGeometry(VisualCellRect(row, column));
  connect(editor_, &QLineEdit::returnPressed, this, [this] { FinishEditing(true); });
  // Enter raises both signals, and the second call finds editor_ already null and returns. Losing
  // the keyboard focus raises only this one, and commits as well.
  connect(editor_, &QLineEdit::editingFinished, this, [this] { FinishEditing(true); });
  editor_->show();
  editor_->setFocus();
  return true;
}

void GridWidget::FinishEditing(bool commit) {
  if (!editor_) return;
  QPointer<QLineEdit> editor = editor_;
  // Cleared before anything else, because moving the focus below can make the editor signal again
  // and re-enter this method.
  editor_ = nullptr;
  // The table may have shrunk or been replaced during the edit. Unchanged text is not written, so
  // opening and closing the editor does not mark the cell modified.
  if (commit && model_->CellExists(editor_row_, editor_column_)) {
    Text text = Utf16ToGbk(editor->text().toStdU16String());
    if (text != model_->CellAt(editor_row_, editor_column_).text) {
      model_->SetCellTextAsEdited(editor_row_, editor_column_, text);
    }
  }
  // This often runs inside one of the editor's own signals, so it cannot be deleted on the spot.
  editor->deleteLater();
  setFocus();
}

void GridWidget::keyPressEvent(QKeyEvent* event) {
  if (editor_ && event->key() == Qt::Key_Escape) {
    FinishEditing(false);
    return;
  }
  int32_t row = model_->FocusRow(), column = model_->FocusColumn();
  bool has_focus_cell = model_->CellExists(row, column);
  // A page is the number of default-height rows that fit, at least one: 500 pixels at 24 give 20.
  // The inner max prevents a division by zero.
  int page = std::max(1, viewport()->height() / std::max(1, model_->settings().default_row_height));
  if (event->matches(QKeySequence::Copy)) {
    if (has_focus_cell) {
      QApplication::clipboard()->setText(QString::fromStdU16String(GbkToUtf16(model_->CellAt(row, column).text)));
    }
    return;
  }
  switch (event->key()) {
    case Qt::Key_Up:
      // With no focus cell the arrow keys ask for cell 0, 0, which MoveFocus turns into the first
      // scrollable cell.
      return MoveFocus(has_focus_cell ? row - 1 : 0, has_focus_cell ? column : 0);
    case Qt::Key_Down:
      return MoveFocus(has_focus_cell ? row + 1 : 0, has_focus_cell ? column : 0);
    case Qt::Key_Left:
      return MoveFocus(has_focus_cell ? row : 0, has_focus_cell ? column - 1 : 0);
    case Qt::Key_Right:
    case Qt::Key_Tab:
      return MoveFocus(has_focus_cell ? row : 0, has_focus_cell ? column + 1 : 0);
    case Qt::Key_PageUp:
      return MoveFocus(row - page, column);
    case Qt::Key_PageDown:
      return MoveFocus(row + page, column);
    case Qt::Key_Home:
      return MoveFocus(event->modifiers() & Qt::ControlModifier ? 0 : row, 0);
    case Qt::Key_End:
      // The counts lie one past the last row and column, and MoveFocus clamps them to the last
      // cell.
      return MoveFocus(event->modifiers() & Qt::ControlModifier ? model_->RowCount() : row, model_->ColumnCount());
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      StartEditing();
      return;
    case Qt::Key_Delete:
      if (model_->IsUserEditable(row, column)) model_->SetCellTextAsEdited(row, column, Text());
      return;
    default:
      event->ignore();  // Esc and the rest belong to the window
  }
}

void GridWidget::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void GridWidget::scrollContentsBy(int, int) {
  if (editor_) editor_->setGeometry(VisualCellRect(editor_row_, editor_column_));
  // Fixed rows and columns stay in place while the other cells move, so the viewport is painted
  // anew instead of shifting its pixels.
  viewport()->update();
}
