/*
 * Works out the table file's place, the pool's URL and the Wine command from folders and settings,
 * and sends the board's title to its window.
 */
#include "board/board.h"

#include <optional>
#include <string>

#include "board/table_file_name.h"
#include "platform/data_folder.h"
#include "platform/encoding.h"
#include "platform/local_time.h"
#include "platform/path_separator.h"
#include "platform/settings.h"

Text TableFilePath(const Text& folder) { return folder + PathSeparator() + Gbk(kTableFileName); }

TablePlace ChooseTablePlace(const Text& program_folder, const Text& data_folder) {
  Text beside = TableFilePath(program_folder);
  // Without a data folder the table stays beside the executable even when that folder cannot be
  // written.
  if (data_folder.empty() || MayWriteFolder(program_folder)) return {beside, {}, {}};
  return {TableFilePath(data_folder), beside, data_folder};
}

Text PoolUrl() {
  const std::optional<std::string> host = ReadSetting("LIMITUP_POOL_HOST");
  // An empty host counts as unset here, whereas WineCommand keeps an empty text.
  std::string chosen = host && !host->empty() ? *host : LIMITUP_DEFAULT_POOL_HOST;
  return Utf8ToGbk("https://" + chosen + "/api/pool/detail?pool_name=limit_up");
}

std::string WineCommand() { return ReadSetting("LIMITUP_WINE").value_or("wine"); }

void ShowBoardTitle(const Board& board) {
  board.services.set_window_title(Utf8ToGbk(BoardTitle(*board.title, NowUnixSeconds())));
}
