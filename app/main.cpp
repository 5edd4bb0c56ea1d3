// limitup-board: downloads the day's limit-up pool into a table, keeps it in a
// table file beside the executable and links the table to the trading terminal.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "app/exit_hooks.h"
#include "app/fatal_error.h"
#include "app/main_window.h"
#include "board/board.h"
#include "board/pool_download.h"
#include "board/terminal_link.h"
#include "platform/encoding.h"
#include "platform/fetch.h"
#include "platform/program_folder.h"
#include "platform/script_control.h"

namespace {

ScriptEngine* global_script_engine = nullptr;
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

void DestroyGlobalScriptEngine() {
  delete global_script_engine;
  global_script_engine = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  previous_message_handler = qInstallMessageHandler(&OnToolkitStartMessage);
  QApplication app(argc, argv);
  qInstallMessageHandler(previous_message_handler);
  com::RegisterScriptControl();
  com::CoInitialize();  // the process-wide OLE initialisation, balanced at the end
  EnterProgramFolder();

  global_script_engine = new ScriptEngine("ScriptControl");
  RegisterExitHook(&DestroyGlobalScriptEngine);

  std::unique_ptr<MainWindow> window;
  Board board;
  board.script_engine = global_script_engine;
  board.table_path = TableFilePath(ProgramFolder());
  board.pool_url = PoolUrl();
  try {
    MainWindowHandlers handlers;
    handlers.fetch_clicked = [&board] { OnFetchClicked(board); };
    handlers.open_clicked = [&board] { OnOpenClicked(board); };
    handlers.table_double_clicked = [&board] { OnTableDoubleClicked(*board.table); };
    window = std::make_unique<MainWindow>(std::move(handlers));
    board.table = window->table_model();
    window->Load();
  } catch (const std::exception&) {
    FatalError(Gbk("载入启动窗口失败"));
  }

  app.exec();

  window.reset();
  RunExitHooks();
  com::CoUninitialize();
  std::fflush(nullptr);
  // A fetch abandoned when the window closed may still be running on its
  // worker; end without tearing down the libraries under it.
  if (FetchesInFlight() > 0) std::_Exit(0);
  return 0;
}
