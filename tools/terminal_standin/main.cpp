// terminal-standin: a window that the board takes for the trading terminal.
// It prints every "Stock" code it receives on its own line and shows the last.
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Qt passes native events here before handling them itself. A matching client message is printed,
// shown in the label and consumed; anything else returns false and goes on to Qt. The label is
// borrowed and must outlive the filter's use.
class StockMessageFilter : public QAbstractNativeEventFilter {
 public:
  StockMessageFilter(xcb_atom_t stock, QLabel* label) : stock_(stock), label_(label) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client, so it is masked off: 0xA1 becomes 0x21,
    // which is XCB_CLIENT_MESSAGE.
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    auto* client = reinterpret_cast<xcb_client_message_event_t*>(event);
    if (client->type != stock_ || client->format != 32) return false;
    int32_t code = static_cast<int32_t>(client->data.data32[0]);
    std::printf("%d\n", code);
    // Output to a pipe is buffered in blocks; without the flush a reader would wait for the code.
    std::fflush(stdout);
    label_->setText(QString::number(code));
    return true;
  }

 private:
  xcb_atom_t stock_;
  QLabel* label_;
};

// The 0 asks the server to create the atom if it does not exist yet, so start order does not
// matter. A failed request gives XCB_ATOM_NONE.
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
  auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

}  // namespace

int main(int argc, char** argv) {
  // The window class is the application name; it must be set before any window exists.
  QString window_class = QStringLiteral("TdxW_MainFrame_Class");
  // Scanned by hand because the parser needs the application object, which comes later.
  for (int i = 1; i + 1 < argc; ++i) {
    if (QByteArray(argv[i]) == "--class") window_class = QString::fromUtf8(argv[i + 1]);
  }
  QApplication::setApplicationName(window_class);
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription("Stands in for the trading terminal's main window.");
  parser.addHelpOption();
  parser.addOption({"title", "Window title.", "text", QString::fromUtf8("通达信 终端替身")});
  // Declared so that the parser accepts the option; its value was already taken above.
  parser.addOption({"class", "Window class.", "name", window_class});
  parser.process(app);

  // Null when Qt runs on another platform, such as Wayland.
  auto* native = app.nativeInterface<QNativeInterface::QX11Application>();
  if (!native) {
    std::fprintf(stderr, "terminal-standin: needs an X11 display\n");
    return 1;
  }
  QWidget window;
  window.setWindowTitle(parser.value("title"));
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel(QString::fromUtf8("最近收到的代码：")));
  auto* last_code = new QLabel(QStringLiteral("-"));
  QFont big = last_code->font();
  big.setPointSize(24);
  last_code->setFont(big);
  layout->addWidget(last_code);
  window.resize(320, 140);

  StockMessageFilter filter(InternAtom(native->connection(), "Stock"), last_code);
  // Installed before "ready" is printed, so a code sent on seeing that line is caught.
  app.installNativeEventFilter(&filter);
  window.show();
  std::printf("ready %llu\n", static_cast<unsigned long long>(window.winId()));
  std::fflush(stdout);
  return app.exec();
}
