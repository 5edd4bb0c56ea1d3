// ShowMessageBox (platform/message_box.h) with Qt on X11: a modal QMessageBox
// belonging to the program's window, kept in front of it.
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QMessageBox>
#include <cstdlib>

#include "platform/encoding.h"
#include "platform/message_box.h"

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

// The major opcode of the X input extension, through which the toolkit gets
// its pointer events when the server has it; 0 without it.
uint8_t InputExtensionOpcode() {
  static const uint8_t opcode = [] {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11) return uint8_t{0};
    xcb_connection_t* connection = x11->connection();
    static const char kName[] = "XInputExtension";
    xcb_query_extension_reply_t* reply =
        xcb_query_extension_reply(connection, xcb_query_extension(connection, sizeof kName - 1, kName), nullptr);
    const uint8_t found = reply && reply->present ? reply->major_opcode : 0;
    std::free(reply);
    return found;
  }();
  return opcode;
}

// A pointer button or a touch going down, as a core or an input-extension event.
bool IsPress(const xcb_generic_event_t* event) {
  const uint8_t type = event->response_type & 0x7F;
  if (type == XCB_BUTTON_PRESS) return true;
  if (type != XCB_GE_GENERIC) return false;
  constexpr uint16_t kInputButtonPress = 4, kInputTouchBegin = 18;
  const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
  return generic->extension != 0 && generic->extension == InputExtensionOpcode() &&
         (generic->event_type == kInputButtonPress || generic->event_type == kInputTouchBegin);
}

// While the box is up, a pointer press on any window of the program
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
    if (!IsPress(static_cast<const xcb_generic_event_t*>(message))) return false;
    // After the toolkit has seen the press, which may activate the window
    // pressed; a press on the box itself raises a box already in front.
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
