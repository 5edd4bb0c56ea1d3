// The user's own folder for the board's data, and the questions about folders
// that choosing the table file's place asks. Paths are GBK, as the board's.
#pragma once

#include <cstdint>
#include <optional>

#include "base/types.h"
#include "platform/status.h"

// The board's folder among the user's data: $XDG_DATA_HOME (when absolute), else
// ~/.local/share, then limitup-board; %LOCALAPPDATA%\limitup-board on Windows.
// Named only, not created; empty when the environment names none or GBK cannot
// spell its name (on Windows, when %LOCALAPPDATA% has no short name either).
Text BoardDataFolder();
// Whether this user may create files in `folder`: a file is made there and
// removed again, so permissions, read-only mounts and access rules all count.
bool MayWriteFolder(const Text& folder);
// Creates `folder` and its missing parents; success when it exists afterwards,
// else why a folder on the way could not be made (operation "make folder",
// that folder's UTF-8 path), "the folder does not exist" when a file stands
// where a folder should.
Status MakeFolders(const Text& folder);
// Whether anything (file, folder, link) is at `path`.
bool PathExists(const Text& path);
// When the file at `path` was last written, in seconds since 1970-01-01 UTC;
// nothing when there is no such file.
std::optional<int64_t> LastWriteTime(const Text& path);
