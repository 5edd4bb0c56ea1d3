/*
 * Turns a decoded table into text. The info report combines the file summary's counts with the
 * grid's sizes and settings, while the dump and the CSV both go through CellLines and differ only
 * in the field writer, separator and line end they pass. Cell texts become UTF-8 before they are
 * escaped: in GBK the second byte of a character can equal a backslash, whereas UTF-8 uses ASCII
 * bytes for ASCII characters alone.
 */
#include "tools/table_tool/table_report.h"

#include <cstdio>
#include <string_view>

#include "platform/encoding.h"

namespace {

// Pads to six digits, so 255 gives 0x0000FF; a value with a higher byte set prints up to eight,
// which the buffer still holds.
std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%06X", v);
  return buf;
}

// Escaping tabs and line breaks keeps a row on one line with its columns countable. Doubling the
// backslash keeps a cell that holds a backslash and a "t" distinct from one that holds a tab.
std::string DumpEscaped(const std::string& utf8) {
  std::string out;
  for (char c : utf8) {
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

// A cell that a spreadsheet would take for a formula gets an apostrophe in
// front, which spreadsheets show as text and do not evaluate.
std::string CsvField(const std::string& utf8) {
  // Only the first byte decides, so a negative number is marked as well: -5 becomes '-5.
  const bool formula = !utf8.empty() && std::string_view("=+-@\t\r").find(utf8[0]) != std::string_view::npos;
  const std::string text = formula ? "'" + utf8 : utf8;
  // Quotes go on after the apostrophe and only where needed: =A1,2 becomes "'=A1,2", and a"b
  // becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Every row on a line of its own, the cells' texts in UTF-8 written by
// `field` and joined by `separator`.
std::string CellLines(const GridModel& grid, std::string (*field)(const std::string&), char separator,
                      const char* line_end) {
  std::string out;
  for (int32_t r = 0; r < grid.RowCount(); ++r) {
    for (int32_t c = 0; c < grid.ColumnCount(); ++c) {
      // Written before each cell but the first, so empty cells still hold their column.
      if (c) out += separator;
      out += field(GbkToUtf8(grid.CellAt(r, c).text));
    }
    out += line_end;
  }
  return out;
}

}  // namespace

std::string InfoReport(const TableFileSummary& summary, const GridModel& grid) {
  // Indexed by position in summary.counts: the order must match, and there must be a name for each
  // count.
  static const char* kSections[] = {"column types",       "merged ranges", "cell contents", "cell fonts",
                                    "background colours", "text colours",  "formats",       "diagonal lines",
                                    "picture insets",     "masked cells",  "states",        "row formulas",
                                    "column totals"};
  const GridSettings& s = grid.settings();
  std::string out;
  out += "version " + std::to_string(summary.version) + "\n";
  out += "size " + std::to_string(summary.size) + " bytes\n";
  out += "rows " + std::to_string(grid.RowCount()) + " (fixed " + std::to_string(grid.FixedRowCount()) + ")\n";
  out += "columns " + std::to_string(grid.ColumnCount()) + " (fixed " + std::to_string(grid.FixedColumnCount()) + ")\n";
  out += "default row height " + std::to_string(s.default_row_height) + ", default column width " +
         std::to_string(s.default_column_width) + "\n";
  out += "grid lines " + std::to_string(s.grid_lines) + ", colour " + Hex(s.grid_line_colour) + "\n";
  out += "cell background " + Hex(s.cell_background) + ", text " + Hex(s.cell_text_colour) + ", focus frame " +
         Hex(s.focus_frame_colour) + "\n";
  out += std::string("editable ") + (s.editable ? "yes" : "no") + ", selection " + (s.selection ? "on" : "off") +
         ", row resizing " + (s.row_resizing ? "on" : "off") + ", column resizing " +
         (s.column_resizing ? "on" : "off") + "\n";
  out += "records:";
  for (size_t i = 0; i < summary.counts.size(); ++i) {
    // A negative count leaves its section out, while a count of 0 is printed.
    if (summary.counts[i] >= 0)
      out += std::string(i ? ", " : " ") + kSections[i] + " " + std::to_string(summary.counts[i]);
  }
  return out + "\n";
}

std::string DumpReport(const GridModel& grid) { return CellLines(grid, DumpEscaped, '\t', "\n"); }

std::string CsvReport(const GridModel& grid) { return "\xEF\xBB\xBF" + CellLines(grid, CsvField, ',', "\r\n"); }
