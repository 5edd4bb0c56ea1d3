// The start-up and shutdown steps that do not depend on the window toolkit;
// each platform's main calls them around its own window and message loop.
#pragma once

#include <functional>
#include <memory>

#include "app/main_window_handlers.h"
#include "board/board.h"
#include "script/script_engine.h"

// The board over the table file's place (ChooseTablePlace) and the pool
// service; its table is set once the window has one, its global ScriptEngine
// when the first download needs it.
Board MakeBoard();
// The two buttons and the table's double-click bound to the board's handlers.
// Only a download needs the script component and the HTTP transfer, so the
// window opens without them: the first click on 按钮1 makes them ready (a
// click that cannot have them changes nothing and says why in a box), then
// creates the global ScriptEngine and registers its destruction as the exit
// hook. Nothing a trader sees depends on the engine before that click.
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
