// Constants of the binary table file, shared by its reader and writer; the
// layout itself is described in grid/FORMAT.md.
#pragma once

#include <cstddef>
#include <cstdint>

namespace table_format {

constexpr char kMagic[4] = {'E', 'G', 'R', 'D'};
constexpr int32_t kWrittenVersion = 6;
constexpr int32_t kOldestVersion = 1;
constexpr size_t kHeaderSize = 12;
constexpr size_t kMinimumFileSize = 540;
// The largest table file the board reads or writes, 256 MiB: a file larger
// than that is refused before it is read, and a table whose file would be
// larger is not saved. The board's table, 8 columns of about 400 bytes a row,
// reaches it at about 600,000 rows, some thirty years of limit-up pools.
constexpr uint64_t kMaxFileBytes = uint64_t{256} << 20;
// The most cells a table may have, 8,388,608 (2^23), fixed and merged ones
// included: one record of 12 bytes for every cell (a fixed or merged cell has a
// state record) with all its row heights and column widths stays well within
// kMaxFileBytes. The board's 8 columns may have 1,048,576 rows.
constexpr uint64_t kMaxCells = uint64_t{1} << 23;

// Settings-block size of versions 1 to 6.
constexpr size_t SettingsBlockSize(int32_t version) {
  return version >= 5 ? 464 : version == 4 ? 136 : version == 3 ? 132 : version == 2 ? 128 : 124;
}

constexpr size_t kColumnTypeRecordSize = 40;
constexpr size_t kColumnTypeItemSize = 100;
constexpr size_t kColumnTypeTextASize = 8;
constexpr size_t kColumnTypeTextBSize = 12;
constexpr size_t kMergedRangeRecordSize = 24;
constexpr size_t kOldCellTextSize = 256;
constexpr size_t kFontRecordSize = 68;
constexpr size_t kValueRecordSize = 12;
constexpr size_t kRuleRecordSize = 16;
constexpr size_t kPrintTitleSize = 256;
constexpr size_t kPrintFaceNameSize = 32;
constexpr int kPageLayoutCount = 7;

// Offsets in the settings block of the record counts of sections 5 to 17.
constexpr size_t kCountColumnTypes = 84;
constexpr size_t kCountMergedRanges = 88;
constexpr size_t kCountContents = 92;
constexpr size_t kCountFonts = 96;
constexpr size_t kCountBackgrounds = 100;
constexpr size_t kCountTextColours = 104;
constexpr size_t kCountFormats = 108;
constexpr size_t kCountDiagonals = 112;
constexpr size_t kCountInsets = 116;
constexpr size_t kCountMasked = 120;
constexpr size_t kCountStates = 124;
constexpr size_t kCountRowFormulas = 128;
constexpr size_t kCountColumnTotals = 132;
constexpr size_t kPrintTitle = 136;

}  // namespace table_format
