// ShowMessageBox (platform/desktop.h) with Qt on X11: a modal QMessageBox
// belonging to the program's window, kept in front of it.
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QMessageBox>

#include "platform/desktop.h"
#include "platform/encoding.h"

namespace {

// The window the box belongs to: the active one, else the first shown
// top-level window that is not a dialog itself; none before the window exists.
QWidget* BoxOwner() {
  QWidget* active = QApplication::activeWindow();
  if (active && active->windowType() == Qt::Window) return active;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->windowType() == Qt::Window) return widget;
  }
  return nullptr;
}

// While the box is up, a pointer press on any other window of the program
// raises the box and gives it the keyboard. The toolkit drops the press on a
// window the box blocks; without a window manager nothing else would bring the
// box back over a window raised above it.
class PressBringsBoxForward : public QAbstractNativeEventFilter {
 public:
  explicit PressBringsBoxForward(QWidget* box) : box_(box) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~PressBringsBoxForward() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
  PressBringsBoxForward(const PressBringsBoxForward&) = delete;
  PressBringsBoxForward& operator=(const PressBringsBoxForward&) = delete;

  bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr*) override {
    if (event_type != "xcb_generic_event_t" || !message) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_BUTTON_PRESS) return false;
    if (reinterpret_cast<const xcb_button_press_event_t*>(event)->event == box_->winId()) return false;
    // After the toolkit has seen the press, which may activate the window pressed.
    QMetaObject::invokeMethod(
        box_,
        [box = box_] {
          box->raise();
          box->activateWindow();
        },
        Qt::QueuedConnection);
    return false;
  }

 private:
  QWidget* box_;
};

}  // namespace

void ShowMessageBox(const Text& text, const Text& caption, MessageBoxIcon icon) {
  // Owned, the box is transient for the window: a window manager keeps it
  // above the window and raises it with the window. Modal for the whole
  // program all the same, as exec() makes it.
  QMessageBox box(icon == MessageBoxIcon::kError ? QMessageBox::Critical : QMessageBox::NoIcon,
                  QString::fromStdU16String(GbkToUtf16(caption)), QString::fromStdU16String(GbkToUtf16(text)),
                  QMessageBox::Ok, BoxOwner());
  box.setWindowModality(Qt::ApplicationModal);
  PressBringsBoxForward forward(&box);
  box.exec();
}
