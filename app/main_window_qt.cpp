// QtMainWindow (app/main_window_qt.h): the main window of app/main_window_layout.h on Qt Widgets.
#include "app/main_window_qt.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

#include "app/board_icon.h"
#include "app/board_table.h"
#include "app/main_window_layout.h"
#include "app/window_frame.h"

namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

QIcon BoardIcon() {
  static const std::array<uint32_t, kBoardIconSize* kBoardIconSize> pixels = BoardIconPixels();
  QImage image(reinterpret_cast<const uchar*>(pixels.data()), kBoardIconSize, kBoardIconSize, QImage::Format_ARGB32);
  return QIcon(QPixmap::fromImage(image));
}

void Place(QWidget* control, const ControlLayout& layout) {
  control->setObjectName(Q(layout.name));
  const ControlPlace& place = layout.place;
  control->setGeometry(place.left, place.top, place.width, place.height);
}

// An ordinary push button: neither the default button nor made one by focus.
QPushButton* MakeButton(const ControlLayout& layout, QWidget* parent) {
  auto* button = new QPushButton(Q(layout.caption), parent);
  Place(button, layout);
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

}  // namespace

QtMainWindow::QtMainWindow(MainWindowHandlers handlers) : handlers_(std::move(handlers)) {
  setWindowIcon(BoardIcon());
  resize(kMainWindowWidth, kMainWindowHeight);

  button1_ = MakeButton(kFetchButtonLayout, this);
  button2_ = MakeButton(kOpenButtonLayout, this);

  table_ = new QtGridWidget(MakeBoardTable(), this);
  Place(table_, kTableLayout);
  table_->SetDoubleClickHandler([this](int x, int y, int) -> std::optional<bool> {
    if (handlers_.table_double_clicked) handlers_.table_double_clicked(table_->DataRowAt(x, y));
    return std::nullopt;
  });

  connect(button1_, &QPushButton::clicked, this, [this] {
    if (handlers_.fetch_clicked) handlers_.fetch_clicked();
  });
  connect(button2_, &QPushButton::clicked, this, [this] {
    if (handlers_.open_clicked) handlers_.open_clicked();
  });
}

void QtMainWindow::OnCreated() { WriteTableHeader(table_->model()); }

void QtMainWindow::Load() {
  OnCreated();
  ApplyLayout(kMainWindowWidth, kMainWindowHeight);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->geometry();
    move(area.x() + (area.width() - kMainWindowWidth) / 2, area.y() + (area.height() - kMainWindowHeight) / 2);
  }
  show();
}

void QtMainWindow::ApplyLayout(int outer_width, int outer_height) {
  TableSize size = TableSizeForWindow(outer_width, outer_height, button1_->height(), width(), height());
  table_->resize(size.width, size.height);
}

QSize QtMainWindow::OuterSize() const {
  QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  return size().grownBy(frame);
}

void QtMainWindow::FitTable() {
  if (isMinimized()) {
    ApplyLayout(0, 0);  // a minimised window has no size of its own
    return;
  }
  QSize outer = OuterSize();
  ApplyLayout(outer.width(), outer.height());
}

void QtMainWindow::OnFrameChanged() {
  if (keeping_stored_size_ && !isMinimized()) {
    QSize client = QSize(kMainWindowWidth, kMainWindowHeight) - (OuterSize() - size());
    if (client != size()) {
      requested_client_size_ = client;
      resize(client);  // its resize event fits the table
      return;
    }
  }
  FitTable();
}

void QtMainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!exposed_ && windowHandle()) windowHandle()->installEventFilter(this);
}

bool QtMainWindow::eventFilter(QObject* watched, QEvent* event) {
  // The first expose comes once the window manager, if there is one, has
  // framed the window: the first moment the outer size can be known.
  if (watched == windowHandle() && event->type() == QEvent::Expose && !exposed_ && windowHandle()->isExposed()) {
    exposed_ = true;
    windowHandle()->removeEventFilter(this);
    OnFrameChanged();
  }
  return QWidget::eventFilter(watched, event);
}

bool QtMainWindow::nativeEvent(const QByteArray& event_type, void* message, qintptr* result) {
  // A window manager that starts late, or changes its theme, sets new extents
  // at any time. The toolkit reads them only after this event: look afterwards.
  if (IsFrameChangeEvent(event_type, message)) {
    QMetaObject::invokeMethod(this, &QtMainWindow::OnFrameChanged, Qt::QueuedConnection);
  }
  return QWidget::nativeEvent(event_type, message, result);
}

void QtMainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A size this window did not ask for is the user's or the window manager's;
  // from then on the outer size is theirs.
  if (event->size() != requested_client_size_) keeping_stored_size_ = false;
  FitTable();
}

void QtMainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) FitTable();
}

void QtMainWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}
