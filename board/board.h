// What the board's handlers work on: the table, the global script engine, the
// table file, the pool service and the services that reach out of the program.
#pragma once

#include <memory>
#include <string>

#include "base/types.h"
#include "board/board_services.h"
#include "board/board_title.h"
#include "grid/grid_model.h"
#include "platform/file_save_queue.h"
#include "script/script_engine.h"

struct Board {
  // Shared with the window's grid. A download whose window is closed during
  // the fetch resumes to an empty reply (the quitting application ends the
  // wait with nothing) and so writes nothing; the table is never gone.
  std::shared_ptr<GridModel> table;
  ScriptEngine* script_engine = nullptr;
  Text table_path{};  // GBK; saves go here
  Text pool_url{};    // GBK
  // Writes the table file while the download reads the next row; a click
  // returns once its last save is written.
  std::shared_ptr<FileSaveQueue> table_saves = std::make_shared<FileSaveQueue>();
  // Read by 打开表格 while nothing is at table_path yet; empty when the table
  // is kept beside the executable.
  Text fallback_table_path{};
  // Made before a download's first save; empty when the table is kept beside the executable.
  Text table_folder{};
  // The fetch, the terminal search and posts, and the message box the handlers use.
  BoardServices services = PlatformServices();
  // What the window's title says; shared, as the handlers get the board as const.
  std::shared_ptr<BoardTitleState> title = std::make_shared<BoardTitleState>();
};

// Shows the title for the board's state in its window.
void ShowBoardTitle(const Board& board);

// "涨停原因.txt" in `folder`, joined with the platform's separator (a backslash on Windows).
Text TableFilePath(const Text& folder);
// Where the table file is kept, decided once at start: beside the executable
// when this user may write the program folder, else in the user's data folder
// (when there is one), which is made on the first save; until that folder
// holds a table, 打开表格 reads the one beside the executable.
struct TablePlace {
  Text path;
  Text fallback_path;
  Text folder;
};
TablePlace ChooseTablePlace(const Text& program_folder, const Text& data_folder);
// The pool's URL on the host of LIMITUP_POOL_HOST, or on the built-in host.
Text PoolUrl();
// The command that runs the Wine side of the terminal link: LIMITUP_WINE, else
// `wine`; empty, so that Wine is never asked, when LIMITUP_WINE is the empty text.
std::string WineCommand();
