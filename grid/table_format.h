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
// Cells the reader gives a file for each byte it holds. A row or a column
// costs a file 4 bytes before any record, so 4 cells a byte let a table of up
// to 16 columns (the board's has 8) have as many rows as the counts allow.
constexpr uint64_t kCellsPerFileByte = 4;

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
