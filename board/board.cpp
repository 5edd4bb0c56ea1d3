#include "board/board.h"

#include <cstdlib>

#include "board/table_file_name.h"
#include "platform/data_folder.h"
#include "platform/encoding.h"
#include "platform/local_time.h"

Text TableFilePath(const Text& folder) { return folder + LIMITUP_PATH_SEPARATOR + Gbk(kTableFileName); }

TablePlace ChooseTablePlace(const Text& program_folder, const Text& data_folder) {
  Text beside = TableFilePath(program_folder);
  if (data_folder.empty() || MayWriteFolder(program_folder)) return {beside, {}, {}};
  return {TableFilePath(data_folder), beside, data_folder};
}

Text PoolUrl() {
  const char* host = std::getenv("LIMITUP_POOL_HOST");
  std::string chosen = host && *host ? host : LIMITUP_DEFAULT_POOL_HOST;
  return Utf8ToGbk("https://" + chosen + "/api/pool/detail?pool_name=limit_up");
}

void ShowBoardTitle(const Board& board) {
  board.services.set_window_title(Utf8ToGbk(BoardTitle(*board.title, NowUnixSeconds())));
}
