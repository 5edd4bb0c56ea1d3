// The main of limitup-board.exe over Win32 (main.cpp is the Qt one): it
// downloads the day's limit-up pool into a table, keeps it in a table file
// (beside the executable, or in %LOCALAPPDATA%) and links the table to the
// trading terminal. Windows' own window system, WinInet and script control.
#include <ole2.h>
#include <windows.h>

#include "app/board_startup.h"
#include "app/exit_hooks.h"
#include "app/fatal_error.h"
#include "app/main_window_win32.h"
#include "platform/encoding.h"
#include "platform/program_folder.h"

int main() {
  OleInitialize(nullptr);
  // Not looked at: start-up goes on as before, without a box. The table's
  // place is chosen from the folder's name, and a save or read there that
  // fails is told with its own reason.
  EnterProgramFolder();

  Board board = MakeBoard();
  {
    Win32MainWindow window(BoardHandlers(board));
    if (!window.Load()) FatalError(Gbk("载入启动窗口失败"));
    AttachBoardWindow(
        board, window.table_model(), [&window](const Text& title) { window.SetTitle(title); },
        [&window](bool busy) { window.ShowBusy(busy); });

    // Runs while the window exists: destroying it posts the quit message.
    MSG msg;
    // The wide calls, so that typed characters reach the windows as UTF-16
    // whatever the system's ANSI code page.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  RunExitHooks();
  OleUninitialize();
  return EndRun();
}
