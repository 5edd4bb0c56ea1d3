// QtGridWidget (grid/grid_widget_qt.h): the on-screen table over GridInteraction on Qt Widgets.
#include "grid/grid_widget_qt.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <limits>

#include "grid/grid_paint.h"
#include "platform/encoding.h"

namespace {

// A COLORREF keeps red in its low byte, so 0x0000FF is pure red. The top byte is dropped, which
// turns kDefaultColour into black.
QColor FromColorRef(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QRect ToQRect(const PixelRect& r) {
  return QRect(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width), static_cast<int>(r.height));
}

QString ToQString(const Text& gbk) { return QString::fromStdU16String(GbkToUtf16(gbk)); }

// Centre wins over right when both bits are set, and wrapping needs the word-break bit without the
// single-line one. The default 0x824 becomes left, vertically centred, unwrapped.
int AlignmentOf(uint32_t format) {
  int flags = (format & kDtCenter) ? Qt::AlignHCenter : (format & kDtRight) ? Qt::AlignRight : Qt::AlignLeft;
  flags |= (format & kDtVCenter) ? Qt::AlignVCenter : Qt::AlignTop;
  if (!(format & kDtSingleLine) && (format & kDtWordBreak)) flags |= Qt::TextWordWrap;
  return flags;
}

int KeyStateOf(Qt::KeyboardModifiers modifiers) {
  int keys = 0;
  if (modifiers & Qt::ControlModifier) keys |= kKeyCtrl;
  if (modifiers & Qt::ShiftModifier) keys |= kKeyShift;
  if (modifiers & Qt::AltModifier) keys |= kKeyAlt;
  return keys;
}

GridKey GridKeyOf(int key) {
  switch (key) {
    case Qt::Key_Up:
      return GridKey::kUp;
    case Qt::Key_Down:
      return GridKey::kDown;
    case Qt::Key_Left:
      return GridKey::kLeft;
    case Qt::Key_Right:
      return GridKey::kRight;
    case Qt::Key_Tab:
      return GridKey::kTab;
    case Qt::Key_PageUp:
      return GridKey::kPageUp;
    case Qt::Key_PageDown:
      return GridKey::kPageDown;
    case Qt::Key_Home:
      return GridKey::kHome;
    case Qt::Key_End:
      return GridKey::kEnd;
    case Qt::Key_F2:
      return GridKey::kF2;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return GridKey::kEnter;
    case Qt::Key_Delete:
      return GridKey::kDelete;
    default:
      return GridKey::kOther;
  }
}

}  // namespace

// interaction_ is built from *model_, so model_ must stay declared before it; the parameter has
// already been moved from by then.
QtGridWidget::QtGridWidget(std::shared_ptr<GridModel> model, QWidget* parent)
    : QAbstractScrollArea(parent), model_(std::move(model)), interaction_(*model_) {
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  // Without tracking, moves arrive only while a button is held, and the cursor could not change
  // when hovering over a divider.
  viewport()->setMouseTracking(true);
  model_->SetObserver([this] { ModelChanged(); });
  UpdateScrollBars();
}

// The model is shared and can outlive the widget, while the observer holds a bare `this`.
QtGridWidget::~QtGridWidget() { model_->SetObserver(nullptr); }

void QtGridWidget::ModelChanged() {
  viewport()->update();
  // A load or a download changes thousands of cells in a row; the scroll
  // ranges, which sum every row, are brought up to date once afterwards.
  if (scroll_update_pending_) return;
  scroll_update_pending_ = true;
  // The queued call runs once control is back in the event loop, and Qt drops it if the widget is
  // destroyed first. The flag is cleared before the update, so a change made during it queues
  // another.
  QMetaObject::invokeMethod(
      this,
      [this] {
        scroll_update_pending_ = false;
        UpdateScrollBars();
      },
      Qt::QueuedConnection);
}

void QtGridWidget::UpdateScrollBars() {
  // The size goes in first because the scroll ranges are asked for right after it. setRange can
  // clamp a bar's value and so re-enter scrollContentsBy; ShowOffset ends by setting both bars
  // from the interaction's offset.
  interaction_.SetViewportSize(viewport()->width(), viewport()->height());
  auto apply = [](QScrollBar* bar, const ScrollRange& range) {
    bar->setRange(0, static_cast<int>(range.maximum));
    bar->setPageStep(static_cast<int>(range.page));
    bar->setSingleStep(static_cast<int>(range.step));
  };
  apply(horizontalScrollBar(), interaction_.HorizontalRange());
  apply(verticalScrollBar(), interaction_.VerticalRange());
  ShowOffset();
}

void QtGridWidget::ShowOffset() {
  // Moving one bar scrolls the view to both bars' values, the other's still
  // the old one: the offset is taken before either moves.
  const ScrollOffset offset = interaction_.offset();
  horizontalScrollBar()->setValue(static_cast<int>(offset.x));
  verticalScrollBar()->setValue(static_cast<int>(offset.y));
}

// Gives viewport pixels with the scroll offset applied, or a null rectangle when the cell does not
// exist.
QRect QtGridWidget::VisualCellRect(int32_t row, int32_t column) const {
  if (!model_->CellExists(row, column)) return {};
  return ToQRect(CellRect(*model_, interaction_.offset(), row, column));
}

void QtGridWidget::paintEvent(QPaintEvent* event) {
  const GridSettings& s = model_->settings();
  QPainter painter(viewport());
  const QRect dirty = event->rect();
  // The base colour shows wherever no cell reaches, such as past the last row or column.
  painter.fillRect(dirty, palette().color(QPalette::Base));
  QPen grid_pen(FromColorRef(s.grid_line_colour));
  // Qt draws a pen of width 0 as a one-pixel line, so the default grid_line_width of 0 still shows
  // lines.
  grid_pen.setWidth(std::max(0, s.grid_line_width));
  QPen focus_pen(FromColorRef(s.focus_frame_colour));
  focus_pen.setWidth(kFocusFrameWidth);
  const QColor button_face = palette().color(QPalette::Button);

  // The bands must be painted in the order given, and each under its own clip, or scrolled cells
  // would show over the fixed rows and columns.
  for (const PaintBand& band : PlanPaint(*model_, interaction_.offset(), viewport()->width(), viewport()->height(),
                                         {dirty.x(), dirty.y(), dirty.width(), dirty.height()})) {
    painter.save();
    painter.setClipRect(ToQRect(band.clip));
    for (const CellLook& cell : band.cells) {
      const QRect rect = ToQRect(cell.rect);
      painter.fillRect(rect, cell.button_face_background ? button_face : FromColorRef(cell.background));
      painter.setPen(FromColorRef(cell.text_colour));
      // The font starts from the previous cell's, so all three attributes are set each time;
      // skipping one would let a bold cell make the next one bold.
      QFont font = painter.font();
      font.setBold(cell.bold);
      font.setItalic(cell.italic);
      font.setUnderline(cell.underline);
      painter.setFont(font);
      painter.drawText(ToQRect(cell.text_rect), AlignmentOf(cell.format), ToQString(cell.text));
      painter.setPen(grid_pen);
      // QRect's bottom and right are the last pixels inside, so a cell 24 high at y 0 has its line
      // at y 23. Lines come after the fill and the text, which would otherwise cover them.
      if (cell.bottom_line) painter.drawLine(rect.bottomLeft(), rect.bottomRight());
      if (cell.right_line) painter.drawLine(rect.topRight(), rect.bottomRight());
      if (cell.focus_frame) {
        painter.setPen(focus_pen);
        painter.drawRect(ToQRect(*cell.focus_frame));
      }
    }
    painter.restore();
  }
}

void QtGridWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // An open edit is committed before the press is handled, so that the press never acts on a grid
  // with an edit pending.
  if (editor_) FinishEditing(true);
  QPoint p = event->position().toPoint();
  interaction_.Press(p.x(), p.y());
}

void QtGridWidget::mouseMoveEvent(QMouseEvent* event) {
  QPoint p = event->position().toPoint();
  switch (interaction_.Move(p.x(), p.y())) {
    case PointerShape::kResizeColumn:
      viewport()->setCursor(Qt::SplitHCursor);
      break;
    case PointerShape::kResizeRow:
      viewport()->setCursor(Qt::SplitVCursor);
      break;
    case PointerShape::kArrow:
      viewport()->unsetCursor();
      break;
  }
}

void QtGridWidget::mouseReleaseEvent(QMouseEvent*) { interaction_.Release(); }

void QtGridWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  QPoint p = event->position().toPoint();
  // The handler may destroy this widget, so `alive` is checked before any member is touched again.
  // Only an explicit false cancels; a handler that returns no value lets the editor open.
  QPointer<QtGridWidget> alive(this);
  std::optional<bool> verdict;
  if (double_click_) verdict = double_click_(p.x(), p.y(), KeyStateOf(event->modifiers()));
  if (!alive || (verdict && !*verdict)) return;
  if (interaction_.DoubleClickOpensEditor(p.x(), p.y())) StartEditing();
}

// Returns true only when a new editor was opened: an edit already in progress or a refusal from
// BeginEdit gives false.
bool QtGridWidget::StartEditing() {
  if (editor_ || !interaction_.BeginEdit()) return false;
  editor_ = new QLineEdit(viewport());
  editor_->setFrame(false);
  // A cell holds texts of any length the table file can; the editor's default
  // cap of 32,767 characters would cut a longer one.
  editor_->setMaxLength(std::numeric_limits<int>::max());
  editor_opened_text_ = ToQString(interaction_.EditorText());
  editor_->setText(editor_opened_text_);
  editor_->setGeometry(ToQRect(interaction_.EditorRect()));
  // Enter raises both signals and losing the focus raises the second; whichever comes first
  // finishes the edit, and FinishEditing ignores the other.
  connect(editor_, &QLineEdit::returnPressed, this, [this] { FinishEditing(true); });
  connect(editor_, &QLineEdit::editingFinished, this, [this] { FinishEditing(true); });
  editor_->show();
  editor_->setFocus();
  return true;
}

void QtGridWidget::FinishEditing(bool commit) {
  if (!editor_) return;
  // editor_ is cleared before anything else because setFocus below can make the line edit emit
  // editingFinished and re-enter; that call then returns at once.
  QPointer<QLineEdit> editor = editor_;
  editor_ = nullptr;
  // Left as it opened, the editor gives nothing back: not even a text whose
  // way through UTF-16 and back would not be byte for byte the cell's.
  const bool typed = commit && editor->text() != editor_opened_text_;
  // A cancelled or unchanged edit still reaches EndEdit, with no text, so the interaction learns
  // that editing is over.
  interaction_.EndEdit(typed ? std::optional<Text>(Utf16ToGbk(editor->text().toStdU16String())) : std::nullopt);
  // This can run inside one of the editor's own signals, where deleting it directly would destroy
  // the sender in mid-call.
  editor->deleteLater();
  setFocus();
}

void QtGridWidget::keyPressEvent(QKeyEvent* event) {
  if (editor_ && event->key() == Qt::Key_Escape) {
    FinishEditing(false);
    return;
  }
  if (event->matches(QKeySequence::Copy)) {
    // With nothing to copy the clipboard keeps its content, and the key counts as used either way.
    if (std::optional<Text> text = interaction_.CopyText()) QApplication::clipboard()->setText(ToQString(*text));
    return;
  }
  switch (interaction_.Key(GridKeyOf(event->key()), KeyStateOf(event->modifiers()))) {
    case GridKeyOutcome::kHandled:
      // A key may have scrolled the view, so the bars follow. The explicit repaint is needed
      // because bars whose values stay the same trigger none.
      ShowOffset();
      viewport()->update();
      return;
    case GridKeyOutcome::kStartEditor:
      StartEditing();
      return;
    case GridKeyOutcome::kIgnored:
      event->ignore();  // Esc and the rest belong to the window
      return;
  }
}

void QtGridWidget::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void QtGridWidget::scrollContentsBy(int, int) {
  // The deltas are ignored and the bars' absolute values taken, so no error can build up. The
  // offset is set before EditorRect is read, so that an open editor moves along with its cell.
  interaction_.ScrollTo({horizontalScrollBar()->value(), verticalScrollBar()->value()});
  if (editor_) editor_->setGeometry(ToQRect(interaction_.EditorRect()));
  // The whole viewport is repainted instead of shifting its pixels, since the fixed rows and
  // columns must stay in place.
  viewport()->update();
}
