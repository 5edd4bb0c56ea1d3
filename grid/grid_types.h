// The data model of the table grid: grid-wide settings, cells and their
// attributes, and the lists (column types, merged ranges, rules) the file keeps.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "base/types.h"

constexpr uint32_t kDefaultColour = 0xFF000000;

constexpr uint32_t kStateFocus = 0x01;
constexpr uint32_t kStateSelected = 0x02;
constexpr uint32_t kStateReadOnly = 0x08;
constexpr uint32_t kStateFixed = 0x10;
constexpr uint32_t kStateModified = 0x20;
constexpr uint32_t kStateMerged = 0x40;

constexpr uint32_t kDtLeft = 0x0;
constexpr uint32_t kDtCenter = 0x1;
constexpr uint32_t kDtRight = 0x2;
constexpr uint32_t kDtVCenter = 0x4;
constexpr uint32_t kDtWordBreak = 0x10;
constexpr uint32_t kDtSingleLine = 0x20;
constexpr uint32_t kDtNoPrefix = 0x800;
constexpr uint32_t kDefaultCellFormat = kDtNoPrefix | kDtSingleLine | kDtVCenter;  // 0x824

constexpr int32_t kDefaultPictureInset = 9;

// The font of a cell, laid out as a 60-byte LOGFONTA.
struct LogFont {
  int32_t height = -12;
  int32_t width = 0;
  int32_t escapement = 0;
  int32_t orientation = 0;
  int32_t weight = 400;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strike_out = 0;
  uint8_t char_set = 134;  // GB2312_CHARSET
  uint8_t out_precision = 0;
  uint8_t clip_precision = 0;
  uint8_t quality = 0;
  uint8_t pitch_and_family = 0;
  char face_name[32] = "Microsoft YaHei";
};
static_assert(sizeof(LogFont) == 60);

// True when two fonts differ in what the table file records for a cell.
bool FontsDiffer(const LogFont& a, const LogFont& b);

struct Cell {
  Text text;
  uint32_t format = kDefaultCellFormat;
  uint32_t state = 0;
  uint32_t background = kDefaultColour;
  uint32_t text_colour = kDefaultColour;
  LogFont font;
  int32_t image_index = -1;
  Bytes picture;  // the image file's bytes; empty when the cell has none
  int32_t check = 0;
  int32_t diagonal = 0;
  int32_t picture_inset = kDefaultPictureInset;
  int32_t masked = 0;
  int32_t merge_master = 0;
};

enum ColumnTypeCode : int32_t {
  kColumnNumber = 102,
  kColumnTextB = 103,
  kColumnList = 104,
  kColumnCheckBox = 105,
  kColumnPicture = 106,
  kColumnTextA = 107,
  kColumnList2 = 108,
};

struct ColumnType {
  int32_t column = 0;
  int32_t type = 0;
  Text text_a;
  Text text_b;
  int32_t value_a = 0;
  int32_t value_b = 0;
  std::vector<Text> items;
};

struct MergedRange {
  int32_t master_row = 0, master_column = 0;
  int32_t top = 0, left = 0, bottom = 0, right = 0;
};

// Row formulas (two source columns, an operation, a target column) and column
// totals (column, first and last row, target row): four integers each.
struct GridRule {
  int32_t a = 0, b = 0, c = 0, d = 0;
};

struct PrintSettings {
  Text title;
  Text face_name = "SimSun";
  int32_t title_height = 20;
  int32_t title_bold = 1;
  int32_t title_alignment = 2;
  int32_t page_layout[7] = {60, 60, 40, 40, 20, 20, 20};
};

struct GridSettings {
  int32_t default_row_height = 24;
  int32_t default_column_width = 60;
  uint32_t grid_line_colour = 0xC0C0C0;
  uint32_t cell_background = 0xFFFFFF;
  uint32_t cell_text_colour = 0x000000;
  uint32_t fixed_background = kDefaultColour;
  uint32_t focus_frame_colour = 0x000000;
  int32_t grid_lines = 3;
  int32_t grid_line_width = 0;
  bool row_resizing = true;
  bool column_resizing = true;
  bool editable = true;
  int32_t print_dialog = 1;
  bool selection = false;
  bool whole_row_selection = false;
  int32_t print_option2 = 0;
  bool banding = false;
  int32_t banding_by_rows = 1;
  uint32_t banding_odd = 0xFFFFFF;
  uint32_t banding_even = 0xF0F0F0;
  bool show_zero = true;
  int32_t border = 4;
};

// Bytes given as a cell value (a picture), told apart from text.
struct ByteValue {
  Bytes data;
};

using CellValue = std::variant<bool, int8_t, int16_t, int32_t, int64_t, float, double, Text, ByteValue>;

// Data kinds of SetCellData.
constexpr int32_t kDataText = 1;
constexpr int32_t kDataCheck = 5;
constexpr int32_t kDataPicture = 6;
