// The start-up and shutdown steps that do not depend on the window toolkit;
// each platform's main calls them around its own window and message loop.
#pragma once

#include <functional>
#include <memory>

#include "app/main_window_handlers.h"
#include "board/board.h"
#include "script/script_engine.h"

// Creates the global ScriptEngine and registers its destruction as the exit hook.
ScriptEngine* StartGlobalScriptEngine();
// The board over the global engine, the table file's place (ChooseTablePlace)
// and the pool service; its table is set once the window has one.
Board MakeBoard(ScriptEngine* engine);
// The two buttons and the table's double-click bound to the board's handlers.
MainWindowHandlers BoardHandlers(Board& board);
// Gives the board its window's table, title and busy pointer, binds the
// table's edits to their save and shows the first title.
void AttachBoardWindow(Board& board, std::shared_ptr<GridModel> table,
                       std::function<void(const Text& title)> set_window_title,
                       std::function<void(bool busy)> show_busy);
// After the exit hooks and the OLE shutdown: flushes the output and gives the
// process's exit code. A fetch abandoned when the window closed may still run
// on its worker; the process then ends here, without tearing down the
// libraries under it.
int EndRun();
