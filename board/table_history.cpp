#include "board/table_history.h"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "board/table_file_name.h"
#include "platform/data_folder.h"
#include "platform/encoding.h"
#include "platform/local_time.h"
#include "platform/path_separator.h"
#include "platform/read_file.h"

Text TableHistoryFolder(const Text& table_path) {
  // Cut at the name, not at a separator: a backslash can be the second byte of a GBK character.
  const Text name = Gbk(kTableFileName);
  const Text folder = table_path.size() >= name.size() ? table_path.substr(0, table_path.size() - name.size()) : Text();
  return folder + Gbk("涨停原因历史");
}

Status KeepDatedCopy(const Text& table_path, FileSaveQueue& saves, std::string* copy_path) {
  copy_path->clear();
  const std::optional<int64_t> saved = LastWriteTime(table_path);
  if (!saved) return Status::Ok();
  std::string bytes;
  if (Status read = ReadWholeFile(GbkToUtf8(table_path), &bytes); !read.ok()) return read;
  const Text folder = TableHistoryFolder(table_path);
  const LocalDateTime day = ToLocalTime(*saved);
  char name[48];
  std::snprintf(name, sizeof name, "-%04d-%02d-%02d.txt", day.year, day.month, day.day);
  const std::string copy = GbkToUtf8(folder + PathSeparator() + Gbk("涨停原因") + name);
  // A folder that cannot be made fails the copy with the reason why.
  if (Status made = MakeFolders(folder); !made.ok()) return made.About("replace", copy);
  *copy_path = copy;
  saves.Replace(*copy_path, std::move(bytes));
  return Status::Ok();
}
