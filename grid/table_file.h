// The binary table file: encoding a table as a version-6 file, decoding files
// of versions 1 to 6 into a table, and saving and loading them at a GBK path.
// A save replaces the file atomically; a failed one leaves the old file as it was.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "grid/table.h"
#include "platform/file_writer.h"
#include "platform/read_file.h"
#include "platform/status.h"

// How a load went. A failure's reason says, in English, why the file was
// refused or where it is damaged; a decode's failure has no subject, a load's
// names the operation "load" (or "read" when the file could not be read) and
// the path in UTF-8.
struct TableLoadResult {
  Status status;
  bool grid_changed = false;  // false when the file was rejected before the grid was touched
  bool ok() const { return status.ok(); }
  explicit operator bool() const { return ok(); }
};

std::string EncodeTableFile(const Table& table);
// Reads `data` into `table`. A file refused before anything is read leaves
// the table as it was; otherwise the table is emptied (its settings stay
// until the file's own replace them) and rebuilt from what the file holds,
// up to a damaged record. A file larger than table_format::kMaxFileBytes, and
// a grid of more cells than TableFitsFile allows, are refused.
TableLoadResult DecodeTableFile(std::string_view data, Table& table);

// Reads the table file at `path` (UTF-8) whole into `data`, as ReadWholeFile
// does, once its size and header passed: a file larger than any table file
// the board writes, shorter than one, or of a wrong magic or version is
// refused before it is read, as DecodeTableFile refuses it, naming the
// operation "load" and the path.
TableLoadResult ReadTableFile(const std::string& path, std::string* data,
                              ReadSharing sharing = ReadSharing::kWritersOnly);

// Whether a table file of `size` bytes may be written at `path` (UTF-8): a
// file larger than the reader takes is refused as a replace of the path.
Status TableFileFits(uint64_t size, const std::string& path);
// Replaces the file at `path` with the table's, as ReplaceFileAtomically does
// through `writer`, unless TableFileFits refuses it; its status names the
// path in UTF-8.
Status SaveTableFile(const Table& table, const Text& path, const FileWriter& writer = SystemFileWriter());
TableLoadResult LoadTableFile(Table& table, const Text& path);

// Header and record counts of a file, for people looking at one.
struct TableFileSummary {
  int32_t version = 0;
  size_t size = 0;
  // Records of the column-type, merged-range, content, font, background,
  // text-colour, format, diagonal, inset, masked, state, row-formula and
  // column-total sections, in file order (-1 where the version has no section).
  std::array<int32_t, 13> counts{};
};
TableFileSummary SummariseTableFile(std::string_view data);
