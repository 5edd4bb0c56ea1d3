// limitup-board: downloads the day's limit-up pool into a table, keeps it in a
// table file beside the executable and links the table to the trading terminal.
#include <QApplication>
#include <exception>
#include <memory>

#include "app/board_startup.h"
#include "app/exit_hooks.h"
#include "app/fatal_error.h"
#include "app/main_window.h"
#include "platform/encoding.h"
#include "platform/program_folder.h"
#include "platform/script_control.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  com::RegisterScriptControl();
  com::CoInitialize();  // the process-wide OLE initialisation, balanced at the end
  EnterProgramFolder();

  Board board = MakeBoard(StartGlobalScriptEngine());
  std::unique_ptr<MainWindow> window;
  try {
    window = std::make_unique<MainWindow>(BoardHandlers(board));
    board.table = window->table_model();
    window->Load();
  } catch (const std::exception&) {
    FatalError(Gbk("载入启动窗口失败"));
  }

  app.exec();

  window.reset();
  RunExitHooks();
  com::CoUninitialize();
  return EndRun();
}
