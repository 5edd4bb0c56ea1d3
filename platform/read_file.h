// Reading a whole file into memory: the one way the program reads files (the
// table file, a cell's picture file, the table tool's input).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/status.h"

// Whom a read lets at the file while it is open, where the system keeps such
// rules (Windows): other readers and writers, or writers only. The table file's
// reader admits writers only; every other file admits both.
enum class ReadSharing { kReadersAndWriters, kWritersOnly };

// Reads the regular file at `path` (UTF-8; on Windows it reaches the system as UTF-16).
// A folder, FIFO, socket or device is refused at once, without reading from
// it or waiting for a writer. `data` holds the file on success and is empty
// otherwise. A file that grows or shrinks while it is read gives what it held
// when the read reached its end. A failure names the operation "read" and
// `path`; its reason is "cannot open the file", "not a regular file" or
// "cannot read the file", its code and system text the system's error's.
Status ReadWholeFile(const std::string& path, std::string* data, ReadSharing sharing = ReadSharing::kReadersAndWriters);

// A look at a file before it is read whole: `check` gets the file's first
// bytes (at most `first_bytes`, fewer when the file is shorter) and its size,
// before memory for the whole is asked for. A failure it gives ends the read
// as the read's failure, and `data` is then empty.
struct FileHeadCheck {
  size_t first_bytes = 0;
  std::function<Status(std::string_view first, uint64_t size)> check;
};
Status ReadWholeFile(const std::string& path, std::string* data, ReadSharing sharing, const FileHeadCheck& head_check);
