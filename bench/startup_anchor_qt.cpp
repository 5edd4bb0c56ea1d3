// The anchor of startup_bench: a bare Qt window of the board's size and place
// showing one Chinese label over the point that the bench watches.
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  window.setGeometry((screen.width() - 958) / 2, (screen.height() - 423) / 2, 958, 423);
  QLabel label(QStringLiteral("涨停板"), &window);
  label.setGeometry(8, 56, 200, 24);
  window.show();
  return app.exec();
}
