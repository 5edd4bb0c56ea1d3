// The dated copies of the table file that a download keeps before it replaces
// the table's rows, in a folder beside the table file: one copy per day of the
// file's last save, a later copy of the same day replacing the earlier.
#pragma once

#include <string>

#include "base/types.h"
#include "platform/file_save_queue.h"
#include "platform/status.h"

// The folder of the copies (GBK): "涨停原因历史" beside the table file at
// `table_path`, which ends in "涨停原因.txt".
Text TableHistoryFolder(const Text& table_path);
// Copies the table file at `table_path` as it stands to
// "涨停原因-YYYY-MM-DD.txt" in that folder, dated by the file's last save in
// local time; the folder is made when missing. The file is read now and the
// copy written by `saves`, replaced atomically before every replace asked
// for after it; `*copy_path` is then the copy's path (UTF-8), under which
// the queue tells a failed replace, else empty. Success without a file to
// copy. A failure to read the file names it; one to make the folder names the
// copy, with the reason the folder could not be made.
Status KeepDatedCopy(const Text& table_path, FileSaveQueue& saves, std::string* copy_path);
