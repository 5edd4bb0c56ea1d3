#include "app/main_window.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

#include "app/board_icon.h"
#include "app/board_table.h"
#include "app/layout_rule.h"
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

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!outer_size_fixed_ && windowHandle()) windowHandle()->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // The frame's size is known only once the window manager has framed and
  // exposed the window; the stored size is the outer size, so take the frame
  // off it then, once.
  if (watched == windowHandle() && event->type() == QEvent::Expose && !outer_size_fixed_ &&
      windowHandle()->isExposed()) {
    outer_size_fixed_ = true;
    windowHandle()->removeEventFilter(this);
    ShowNoWindowTitle(winId());
    QSize frame = frameGeometry().size() - size();
    if (!frame.isEmpty()) resize(kWidth - frame.width(), kHeight - frame.height());
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (isMinimized()) return;
  QRect outer = frameGeometry();
  ApplyLayout(outer.width(), outer.height());
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  if (isMinimized()) {
    ApplyLayout(0, 0);  // a minimised window has no size of its own
  } else {
    QRect outer = frameGeometry();
    ApplyLayout(outer.width(), outer.height());
  }
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}
