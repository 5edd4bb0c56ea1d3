// ExportXlsx (tools/table_tool/xlsx_export.h) over libxlsxwriter.
#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/encoding.h"
#include "platform/read_file.h"
#include "tools/table_tool/xlsx_export.h"

namespace {

// The widest column a sheet takes is 255 characters; at the sheet's 7 pixels a
// character and 5 pixels of padding that is 1,790 pixels.
constexpr int32_t kWidestColumnPixels = 255 * 7 + 5;

std::string Utf8Path(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

// A folder of our own under the system's temporary folder, removed with what
// it holds when the object goes. libxlsxwriter writes only to a named file, so
// the workbook is made here and then put in place as a whole.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return;
    std::random_device random;
    for (int attempt = 0; attempt < 8 && path_.empty(); ++attempt) {
      const std::filesystem::path candidate =
          base / ("limitup-table-" + std::to_string(random()) + "-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate, error)) path_ = candidate;
    }
    if (!path_.empty()) std::filesystem::permissions(path_, std::filesystem::perms::owner_all, error);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  std::string File(const char* name) const { return Utf8Path(path_ / name); }

 private:
  std::filesystem::path path_;
};

// A workbook given up before workbook_close is freed without being written.
struct WorkbookFree {
  void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};
using Workbook = std::unique_ptr<lxw_workbook, WorkbookFree>;

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// A sheet reads "_x" with four hex digits and "_" as the character of that
// code, so such a run in a cell's own text gets its "_" written as "_x005F_"
// and reads back as it was.
std::string EscapeCharacterCodes(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && IsHexDigit(text[i + 2]) &&
        IsHexDigit(text[i + 3]) && IsHexDigit(text[i + 4]) && IsHexDigit(text[i + 5]) && text[i + 6] == '_') {
      out += "_x005F_";
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string Problem(const char* what, lxw_error error) { return std::string(what) + ": " + lxw_strerror(error); }

// Puts the grid's cells, widths and header into the sheet; the reason when the
// sheet cannot hold them.
std::string FillSheet(const GridModel& grid, lxw_workbook* workbook, lxw_worksheet* sheet) {
  // Text format on every written cell: a code typed into the sheet later stays text too.
  lxw_format* text = workbook_add_format(workbook);
  format_set_num_format(text, "@");
  lxw_format* header = workbook_add_format(workbook);
  format_set_num_format(header, "@");
  format_set_bold(header);

  for (int32_t c = 0; c < grid.ColumnCount(); ++c) {
    const auto pixels = static_cast<uint32_t>(std::clamp(grid.ColumnWidth(c), 0, kWidestColumnPixels));
    const auto column = static_cast<lxw_col_t>(c);
    if (lxw_error e = worksheet_set_column_pixels(sheet, column, column, pixels, nullptr))
      return Problem("cannot set a column width", e);
  }
  const int32_t header_rows = std::min(grid.FixedRowCount(), grid.RowCount());
  for (int32_t r = 0; r < grid.RowCount(); ++r) {
    lxw_format* format = r < header_rows ? header : text;
    if (r < header_rows) worksheet_set_row(sheet, static_cast<lxw_row_t>(r), LXW_DEF_ROW_HEIGHT, header);
    for (int32_t c = 0; c < grid.ColumnCount(); ++c) {
      const Text& cell = grid.CellAt(r, c).text;
      if (cell.empty()) continue;
      const std::string utf8 = EscapeCharacterCodes(GbkToUtf8(cell));
      lxw_error e =
          worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), utf8.c_str(), format);
      if (e == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
        return "the cell in row " + std::to_string(r) + ", column " + std::to_string(c) +
               " is longer than a sheet's cell may be (32767 characters)";
      }
      if (e) return Problem("cannot write a cell", e);
    }
  }
  if (header_rows > 0) worksheet_freeze_panes(sheet, static_cast<lxw_row_t>(header_rows), 0);
  return {};
}

}  // namespace

std::string ExportXlsx(const GridModel& grid, const std::string& path) {
  if (grid.RowCount() > LXW_ROW_MAX) {
    return "the table has " + std::to_string(grid.RowCount()) + " rows, more than a sheet holds (" +
           std::to_string(LXW_ROW_MAX) + ")";
  }
  if (grid.ColumnCount() > LXW_COL_MAX) {
    return "the table has " + std::to_string(grid.ColumnCount()) + " columns, more than a sheet holds (" +
           std::to_string(LXW_COL_MAX) + ")";
  }
  ScratchFolder scratch;
  if (!scratch.ok()) return "cannot make a temporary folder";
  const std::string draft = scratch.File("table.xlsx");
  Workbook workbook(workbook_new(draft.c_str()));
  if (!workbook) return "cannot start a workbook";
  lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), "涨停原因");
  if (!sheet) return "cannot add the sheet";
  if (std::string problem = FillSheet(grid, workbook.get(), sheet); !problem.empty()) return problem;
  if (lxw_error e = workbook_close(workbook.release())) return Problem("cannot write the workbook", e);

  std::string bytes;
  if (FileRead read = ReadWholeFile(draft, &bytes); read != FileRead::kOk)
    return std::string("cannot read the workbook back: ") + FileReadProblem(read);
  if (!ReplaceFileAtomically(path, bytes)) return "cannot write the file";
  return {};
}
