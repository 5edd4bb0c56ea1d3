// The main of limitup-board over Qt (main_win32.cpp is the Win32 one): it
// downloads the day's limit-up pool into a table, keeps it in a table file
// (beside the executable, or in the user's data folder) and links the table to
// the trading terminal.
#include <QApplication>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "app/board_startup.h"
#include "app/command_line.h"
#include "app/exit_hooks.h"
#include "app/fatal_error.h"
#include "app/main_window_qt.h"
#include "app/quit_signals_posix.h"
#include "platform/encoding.h"
#include "platform/program_folder.h"
#include "script/strict_json_reader.h"

namespace {

QtMessageHandler previous_message_handler = nullptr;

// The toolkit ends the process with abort() when it cannot open its display.
// The window cannot be loaded then, so that takes the fatal-error path, which
// can only write to stderr.
void OnToolkitStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    const char* display = std::getenv("DISPLAY");
    FatalErrorWithoutBox(Gbk("载入启动窗口失败"),
                         std::string("the display could not be opened (") +
                             (display ? "DISPLAY=" + std::string(display) : std::string("DISPLAY is not set")) + ")");
  }
  previous_message_handler(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
  if (std::optional<int> answered = AnswerCommandLine(argc, argv)) return *answered;
  previous_message_handler = qInstallMessageHandler(&OnToolkitStartMessage);
  QApplication app(argc, argv);
  qInstallMessageHandler(previous_message_handler);
  com::RegisterScriptControl(StrictJsonReader());
  com::CoInitialize();  // the process-wide OLE initialisation, balanced at the end
  // Not looked at: start-up goes on as before, without a box. The table's
  // place is chosen from the folder's name, and a save or read there that
  // fails is told with its own reason.
  EnterProgramFolder();

  Board board = MakeBoard();
  std::unique_ptr<QtMainWindow> window;
  try {
    window = std::make_unique<QtMainWindow>(BoardHandlers(board));
    QtMainWindow* shown = window.get();
    AttachBoardWindow(
        board, window->table_model(),
        [shown](const Text& title) { shown->setWindowTitle(QString::fromStdU16String(GbkToUtf16(title))); },
        [shown](bool busy) { busy ? shown->setCursor(Qt::BusyCursor) : shown->unsetCursor(); });
    window->Load();
  } catch (const std::exception&) {
    FatalError(Gbk("载入启动窗口失败"));
  }

  CloseWindowsOnQuitSignals();
  app.exec();

  window.reset();
  RunExitHooks();
  com::CoUninitialize();
  return EndRun();
}
