/*
 * Assembles the board, ties it to whichever window the platform made and ends the run. The
 * handlers and the edit observer hold the board by reference, so it has to outlive the window and
 * its table. A click on 按钮1 must get past the back-end check and find or create the engine before
 * OnFetchClicked runs; the other two handlers pass straight on.
 */
#include "app/board_startup.h"

#include <cstdio>
#include <cstdlib>

#include "app/exit_hooks.h"
#include "board/pool_download.h"
#include "board/terminal_link.h"
#include "platform/data_folder.h"
#include "platform/download_backends.h"
#include "platform/encoding.h"
#include "platform/fetch.h"
#include "platform/program_folder.h"

namespace {

ScriptEngine* global_script_engine = nullptr;

void DestroyGlobalScriptEngine() {
  delete global_script_engine;
  global_script_engine = nullptr;
}

ScriptEngine* StartGlobalScriptEngine() {
  global_script_engine = new ScriptEngine("ScriptControl");
  // Both mains run the hooks before they shut OLE down, so the engine is deleted while OLE is
  // still initialised.
  RegisterExitHook(&DestroyGlobalScriptEngine);
  return global_script_engine;
}

// False, after telling the trader in a box and on stderr, when the back-ends
// that a download needs cannot be had.
bool DownloadBackendsReady(const Board& board) {
  const Status ready = PrepareDownloadBackends();
  if (ready) return true;
  std::fprintf(stderr, "limitup-board: the pool download cannot run: %s\n", ready.ToString().c_str());
  board.services.show_message_box(
      Utf8ToGbk("看板的下载部分载入不了，所以没有下载涨停池，表格和表格文件都没有改动。请重新安装看板。\n技术原因：" +
                ready.ToString()),
      Gbk("信息："), MessageBoxIcon::kNone);
  return false;
}

// A click on 按钮1: the download, once what it needs is at hand.
void OnFetchClickedWhenReady(Board& board) {
  if (!DownloadBackendsReady(board)) return;
  // The test keeps an engine the board already has: starting another would overwrite the global
  // pointer and leak the first, as the exit hook deletes only what the pointer holds.
  if (!board.script_engine) board.script_engine = StartGlobalScriptEngine();
  OnFetchClicked(board);
}

}  // namespace

Board MakeBoard() {
  Board board;
  TablePlace place = ChooseTablePlace(ProgramFolder(), BoardDataFolder());
  board.table_path = place.path;
  board.fallback_table_path = place.fallback_path;
  board.table_folder = place.folder;
  board.pool_url = PoolUrl();
  return board;
}

MainWindowHandlers BoardHandlers(Board& board) {
  MainWindowHandlers handlers;
  handlers.fetch_clicked = [&board] { OnFetchClickedWhenReady(board); };
  handlers.open_clicked = [&board] { OnOpenClicked(board); };
  handlers.table_double_clicked = [&board](int32_t row) { OnTableDoubleClicked(board, row); };
  return handlers;
}

void AttachBoardWindow(Board& board, std::shared_ptr<GridModel> table,
                       std::function<void(const Text& title)> set_window_title,
                       std::function<void(bool busy)> show_busy) {
  board.table = std::move(table);
  board.services.set_window_title = std::move(set_window_title);
  board.services.show_busy = std::move(show_busy);
  // The file always holds what the window shows, edits included.
  board.table->SetEditObserver([&board] { OnTableEdited(board); });
  ShowBoardTitle(board);
}

int EndRun() {
  // Flushed ahead of the branch because _Exit need not write out buffered stdio.
  std::fflush(nullptr);
  if (FetchesInFlight() > 0) std::_Exit(0);
  return 0;
}
