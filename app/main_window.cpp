#include "app/main_window.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

#include "app/board_icon.h"
#include "app/board_table.h"
#include "app/layout_rule.h"
#include "app/window_frame.h"
#include "platform/desktop.h"

namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

QIcon BoardIcon() {
  static const std::array<uint32_t, kBoardIconSize* kBoardIconSize> pixels = BoardIconPixels();
  QImage image(reinterpret_cast<const uchar*>(pixels.data()), kBoardIconSize, kBoardIconSize, QImage::Format_ARGB32);
  return QIcon(QPixmap::fromImage(image));
}

}  // namespace

MainWindow::MainWindow(MainWindowHandlers handlers) : handlers_(std::move(handlers)) {
  setWindowTitle(QString());
  setWindowIcon(BoardIcon());
  resize(kWidth, kHeight);

  button1_ = new QPushButton(Q("按钮"), this);
  button1_->setObjectName(Q("按钮1"));
  button1_->setGeometry(8, 8, 80, 32);
  button2_ = new QPushButton(Q("打开表格"), this);
  button2_->setObjectName(Q("按钮2"));
  button2_->setGeometry(504, 8, 136, 40);
  for (QPushButton* b : {button1_, button2_}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }

  table_ = new GridWidget(MakeBoardTable(), this);
  table_->setObjectName(Q("高级表格1"));
  table_->setGeometry(8, 56, 936, 328);
  table_->SetDoubleClickHandler([this](int, int, int) -> std::optional<bool> {
    if (handlers_.table_double_clicked) handlers_.table_double_clicked();
    return std::nullopt;
  });

  connect(button1_, &QPushButton::clicked, this, [this] {
    if (handlers_.fetch_clicked) handlers_.fetch_clicked();
  });
  connect(button2_, &QPushButton::clicked, this, [this] {
    if (handlers_.open_clicked) handlers_.open_clicked();
  });
}

void MainWindow::OnCreated() { WriteTableHeader(table_->model()); }

void MainWindow::Load() {
  OnCreated();
  ApplyLayout(kWidth, kHeight);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->geometry();
    move(area.x() + (area.width() - kWidth) / 2, area.y() + (area.height() - kHeight) / 2);
  }
  show();
}

void MainWindow::ApplyLayout(int outer_width, int outer_height) {
  TableSize size = TableSizeForWindow(outer_width, outer_height, button1_->height());
  table_->resize(size.width, size.height);
}

QSize MainWindow::OuterSize() const {
  QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  return size().grownBy(frame);
}

void MainWindow::FitTable() {
  if (isMinimized()) {
    ApplyLayout(0, 0);  // a minimised window has no size of its own
    return;
  }
  QSize outer = OuterSize();
  ApplyLayout(outer.width(), outer.height());
}

void MainWindow::OnFrameChanged() {
  if (keeping_stored_size_ && !isMinimized()) {
    QSize client = QSize(kWidth, kHeight) - (OuterSize() - size());
    if (client != size()) {
      requested_client_size_ = client;
      resize(client);  // its resize event fits the table
      return;
    }
  }
  FitTable();
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!exposed_ && windowHandle()) windowHandle()->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // The first expose comes once the window manager, if there is one, has
  // framed the window: the first moment the outer size can be known.
  if (watched == windowHandle() && event->type() == QEvent::Expose && !exposed_ && windowHandle()->isExposed()) {
    exposed_ = true;
    windowHandle()->removeEventFilter(this);
    ShowNoWindowTitle(winId());
    OnFrameChanged();
  }
  return QWidget::eventFilter(watched, event);
}

bool MainWindow::nativeEvent(const QByteArray& event_type, void* message, qintptr* result) {
  // A window manager that starts late, or changes its theme, sets new extents
  // at any time. The toolkit reads them only after this event: look afterwards.
  if (IsFrameChangeEvent(event_type, message)) {
    QMetaObject::invokeMethod(this, &MainWindow::OnFrameChanged, Qt::QueuedConnection);
  }
  return QWidget::nativeEvent(event_type, message, result);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A size this window did not ask for is the user's or the window manager's;
  // from then on the outer size is theirs.
  if (event->size() != requested_client_size_) keeping_stored_size_ = false;
  FitTable();
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) FitTable();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}
