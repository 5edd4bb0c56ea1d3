// limitup-table xlsx, its workbooks read back by a reader of its own
// (openpyxl, tests/support/read-xlsx). The same cases run the Linux build's
// tool and, in wine_table_tool_xlsx_tests, the Windows build's under Wine.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "app/board_table.h"
#include "grid/table_file.h"
#include "platform/encoding.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

// Empty for the Linux build's tool; else the Windows exe run under Wine: the
// one LIMITUP_WINDOWS_TABLE_TOOL_EXE names when it is set (the unpacked zip's,
// for one), else the Windows build's.
const std::string kWindowsTool = [] {
  const char* exe = std::getenv("LIMITUP_WINDOWS_TABLE_TOOL_EXE");
  const std::string built = LIMITUP_WINDOWS_TABLE_TOOL;
  return built.empty() || !exe || !*exe ? built : std::string(exe);
}();

struct SheetCell {
  char type = '?';  // openpyxl's data type: 's' text, 'n' number, 'f' formula
  bool bold = false;
  std::string text;  // UTF-8
};

struct ReadWorkbook {
  std::vector<std::string> sheets;
  std::string frozen;
  std::map<int, double> widths;
  std::map<std::pair<int, int>, SheetCell> cells;

  SheetCell At(int row, int column) const {
    auto cell = cells.find({row, column});
    return cell == cells.end() ? SheetCell{} : cell->second;
  }
};

std::string Unhex(const std::string& hex) {
  if (hex == "-") return {};
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

std::vector<std::string> OutputLines(const std::vector<std::string>& argv, int* status) {
  ChildProcess child(argv);
  std::vector<std::string> lines;
  while (auto line = child.ReadLine(std::chrono::seconds(60))) lines.push_back(*line);
  *status = child.Wait(std::chrono::seconds(60)).value_or(-1);
  return lines;
}

ReadWorkbook ReadBack(const std::string& path) {
  int status = -1;
  ReadWorkbook book;
  for (const std::string& line : OutputLines({SourcePath("tests/support/read-xlsx"), path}, &status)) {
    std::istringstream in(line);
    std::string kind, a, b, c, d, e;
    in >> kind;
    if (kind == "sheet" && in >> a) {
      book.sheets.push_back(Unhex(a));
    } else if (kind == "frozen" && in >> a) {
      book.frozen = a;
    } else if (kind == "width" && in >> a >> b) {
      double width = 0;
      std::from_chars(b.data(), b.data() + b.size(), width);
      book.widths[std::stoi(a)] = width;
    } else if (kind == "cell" && in >> a >> b >> c >> d >> e) {
      book.cells[{std::stoi(a), std::stoi(b)}] = SheetCell{c[0], d == "1", Unhex(e)};
    } else {
      ADD_FAILURE() << "read-xlsx: " << line;
    }
  }
  EXPECT_EQ(status, 0) << "read-xlsx could not read " << path;
  return book;
}

class TableToolXlsx : public testing::Test {
 protected:
  void SetUp() override {
    if (!kWindowsTool.empty()) {
      if (!std::getenv("WINEPREFIX")) GTEST_SKIP() << "needs WINEPREFIX, a throwaway prefix (scripts/test makes one)";
      if (!std::filesystem::exists(kWindowsTool))
        GTEST_SKIP() << kWindowsTool << " is missing (scripts/build-windows makes it)";
    }
  }

  // A path as the tool takes it: Wine maps drive Z: to the root.
  static std::string ToolPath(const std::string& path) {
    if (kWindowsTool.empty()) return path;
    std::string windows = "Z:" + path;
    for (char& c : windows)
      if (c == '/') c = '\\';
    return windows;
  }

  // The tool's exit status; its standard output and error go to `output`.
  // They pass through a file: programs of a Wine session that the run starts
  // inherit its output and may hold a pipe open after the tool has ended.
  // `env` adds NAME=VALUE entries to the tool's environment.
  int RunXlsx(const std::string& table, const std::string& out, std::string* output = nullptr,
              const std::vector<std::string>& env = {}) {
    const std::string output_file = scratch_.File("output");
    std::vector<std::string> argv{"/bin/sh", "-c", "out=$1; shift; exec \"$@\" >\"$out\" 2>&1", "sh", output_file};
    argv.push_back("env");
    argv.insert(argv.end(), env.begin(), env.end());
    if (kWindowsTool.empty()) {
      argv.insert(argv.end(), {"TMPDIR=" + scratch_.path(), BinaryPath("limitup-table")});
    } else {
      argv.insert(argv.end(), {"wine", kWindowsTool});
    }
    argv.insert(argv.end(), {"xlsx", ToolPath(table), ToolPath(out)});
    ChildProcess tool(argv);
    const int status = tool.Wait(std::chrono::seconds(60)).value_or(-1);
    if (output) *output = ReadFileBytes(output_file);
    return status;
  }

  // Folders left in the temporary folder the tool uses.
  std::vector<std::string> ScratchLeftovers() const {
    std::vector<std::filesystem::path> roots;
    if (kWindowsTool.empty()) {
      roots.push_back(scratch_.path());
    } else {
      for (const auto& user :
           std::filesystem::directory_iterator(std::string(std::getenv("WINEPREFIX")) + "/drive_c/users"))
        roots.push_back(user.path() / "Temp");
    }
    std::vector<std::string> left;
    for (const auto& root : roots) {
      std::error_code error;
      for (const auto& entry : std::filesystem::directory_iterator(root, error))
        if (entry.path().filename().string().starts_with("limitup-table-")) left.push_back(entry.path().string());
    }
    return left;
  }

  TempDir dir_;
  TempDir scratch_;
};

// Codes, numbers and formulas as the table holds them; texts in UTF-8 here,
// GBK in the table.
TEST_F(TableToolXlsx, EveryCellIsTheTablesTextAsAStringCell) {
  const char* const texts[] = {
      "000858",
      "600519",
      "1.50",
      "1e5",
      "-5%",
      "+86 10",
      "TRUE",
      "=1+1",
      "=HYPERLINK(\"http://x\")",
      "@SUM(A1)",
      "'=1",
      "  两端空格  ",
      "a\tb\nc\r\nd",
      "\x01\x1F",
      "_x0041_",
      "_x0041_x0042_",
      "x_x00_",
      "贵州茅台",
      "业绩超预期，机构资金\t大举买入",
      "2023/11/14 09:25:00",
  };
  GridModel grid;
  grid.SetColumnCount(3);
  grid.SetRowCount(static_cast<int32_t>(std::size(texts)));
  for (size_t i = 0; i < std::size(texts); ++i) grid.SetCellData(static_cast<int32_t>(i), 1, kDataText, Gbk(texts[i]));
  ASSERT_TRUE(grid.SaveToFile(dir_.File("table")));

  std::string output;
  ASSERT_EQ(RunXlsx(dir_.File("table"), dir_.File("out.xlsx"), &output), 0) << output;
  EXPECT_EQ(output, "");
  ReadWorkbook book = ReadBack(dir_.File("out.xlsx"));
  EXPECT_EQ(book.sheets, std::vector<std::string>{"涨停原因"});
  for (size_t i = 0; i < std::size(texts); ++i) {
    SCOPED_TRACE(texts[i]);
    auto cell = book.cells.find({static_cast<int>(i), 1});
    ASSERT_NE(cell, book.cells.end());
    EXPECT_EQ(cell->second.type, 's');
    EXPECT_EQ(cell->second.text, texts[i]);
  }
  EXPECT_EQ(book.cells.size(), std::size(texts)) << "empty cells stay empty";
  EXPECT_EQ(ScratchLeftovers(), std::vector<std::string>{});
}

// The board's own table: its fixed header row bold and frozen, the fixed
// column of row numbers kept, the widths those of the file.
TEST_F(TableToolXlsx, BoardTableKeepsHeaderFixedColumnAndWidths) {
  auto table = MakeBoardTable();
  WriteTableHeader(*table);
  table->InsertRow();
  table->SetCellData(5, 0, kDataText, Text("1"));
  table->SetCellData(5, 1, kDataText, Text("000858"));
  table->SetCellData(5, 3, kDataText, Gbk("五粮液"));
  table->SetColumnWidth(2, 12);
  table->SetColumnWidth(4, 2000);
  ASSERT_TRUE(table->SaveToFile(dir_.File("table")));
  GridModel saved;
  ASSERT_TRUE(LoadTableFile(saved, dir_.File("table")).ok());

  dir_.Write("out.xlsx", "an older export");
  ASSERT_EQ(RunXlsx(dir_.File("table"), dir_.File("out.xlsx")), 0);
  ReadWorkbook book = ReadBack(dir_.File("out.xlsx"));
  EXPECT_EQ(book.frozen, "A2");
  EXPECT_EQ(book.At(0, 1).text, "股票代码");
  EXPECT_EQ(book.At(5, 0).text, "1");
  EXPECT_EQ(book.At(5, 1).text, "000858");
  EXPECT_EQ(book.At(5, 1).type, 's');
  EXPECT_EQ(book.At(5, 3).text, "五粮液");
  for (const auto& [where, cell] : book.cells) {
    SCOPED_TRACE(cell.text);
    EXPECT_EQ(cell.bold, where.first == 0);
  }
  // A sheet stores a width as pixels over its 7-pixel digit (the 5 pixels of
  // padding included), in 1/256 steps, and holds at most 255 characters
  // (1,790 pixels).
  ASSERT_EQ(book.widths.size(), 8u);
  for (int c = 0; c < 8; ++c) {
    SCOPED_TRACE(c);
    EXPECT_NEAR(book.widths[c], std::min(saved.ColumnWidth(c), 1790) / 7.0, 1.0 / 256);
  }
  EXPECT_NEAR(book.widths[2], 12 / 7.0, 1.0 / 256);
}

// The board's table before a download, its header alone or with empty rows,
// is a sheet of the header's cells, bold and frozen, and the widths: no
// failure and no cells for the empty rows.
TEST_F(TableToolXlsx, ATableWithoutDataIsASheetOfItsHeader) {
  for (const int32_t rows : {1, 5}) {
    SCOPED_TRACE(rows);
    auto table = MakeBoardTable();
    table->SetRowCount(rows);
    WriteTableHeader(*table);
    ASSERT_TRUE(table->SaveToFile(dir_.File("table")));
    std::string output;
    ASSERT_EQ(RunXlsx(dir_.File("table"), dir_.File("out.xlsx"), &output), 0) << output;
    ReadWorkbook book = ReadBack(dir_.File("out.xlsx"));
    EXPECT_EQ(book.sheets, std::vector<std::string>{"涨停原因"});
    EXPECT_EQ(book.frozen, "A2");
    EXPECT_EQ(book.widths.size(), 8u);
    EXPECT_EQ(book.At(0, 1).text, "股票代码");
    for (const auto& [where, cell] : book.cells) {
      SCOPED_TRACE(cell.text);
      EXPECT_EQ(where.first, 0);
      EXPECT_TRUE(cell.bold);
    }
  }
}

// The table where a trader keeps it, in a folder whose name has a space and
// Chinese, read and exported by the names given on the command line, under an
// English and a Chinese locale (under Wine, an English Windows, whose ANSI code
// page has no Chinese, and a Chinese one, whose ANSI code page is GBK).
TEST_F(TableToolXlsx, PathsWithChineseAndSpacesAsGivenOnTheCommandLine) {
  auto table = MakeBoardTable();
  WriteTableHeader(*table);
  table->SetCellData(1, 1, kDataText, Text("000858"));
  std::filesystem::create_directory(dir_.File("我的 表格"));
  const std::string path = dir_.File("我的 表格/涨停原因.txt");
  ASSERT_TRUE(table->SaveToFile(Utf8ToGbk(path)));
  for (const char* locale : {"LC_ALL=en_US.UTF-8", "LC_ALL=zh_CN.UTF-8"}) {
    SCOPED_TRACE(locale);
    const std::string out = dir_.File("我的 表格/涨停原因 导出.xlsx");
    std::filesystem::remove(out);
    std::string output;
    ASSERT_EQ(RunXlsx(path, out, &output, {locale}), 0) << output;
    EXPECT_EQ(ReadBack(out).At(1, 1).text, "000858");
  }
}

// A table the tool refuses, or an output it cannot write, names the reason on
// one line and ends with status 1; no workbook or piece of one is left behind,
// and an earlier workbook at the output path stays as it was.
TEST_F(TableToolXlsx, FailuresNameTheReasonAndLeaveNoOutput) {
  GridModel grid;  // 8 by 8, large enough for a table file
  grid.SetColumnCount(8);
  grid.SetRowCount(8);
  grid.SetCellData(1, 1, kDataText, Text("000858"));
  ASSERT_TRUE(grid.SaveToFile(dir_.File("table")));
  grid.SetCellData(0, 0, kDataText, Text(std::string(32768, 'x')));
  ASSERT_TRUE(grid.SaveToFile(dir_.File("long-cell")));
  std::string table = dir_.Read("table");
  dir_.Write("v7", table.substr(0, 4) + std::string("\x07\0\0\0", 4) + table.substr(8));
  std::filesystem::create_directory(dir_.File("out"));
  std::filesystem::create_directory(dir_.File("out/folder.xlsx"));
  dir_.Write("out/old.xlsx", "an older export");

  struct Case {
    std::string table, out, reason;
  } cases[] = {
      {"v7", "out/new.xlsx", "unsupported version 7"},
      {"missing", "out/new.xlsx", "cannot open"},
      {"long-cell", "out/old.xlsx", "row 0, column 0 is longer than a sheet's cell may be (32767 characters)"},
      {"table", "out/no-such-folder/new.xlsx", "cannot write the file"},
      {"table", "out/folder.xlsx", "cannot write the file"},
      {"table", "table", "is the table file itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table + " -> " + c.out);
    std::string output;
    EXPECT_EQ(RunXlsx(dir_.File(c.table), dir_.File(c.out), &output), 1);
    EXPECT_NE(output.find(c.reason), std::string::npos) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.File("out")))
      left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"folder.xlsx", "old.xlsx"}));
    EXPECT_EQ(dir_.Read("out/old.xlsx"), "an older export");
    EXPECT_EQ(dir_.Read("table"), table);
    EXPECT_EQ(ScratchLeftovers(), std::vector<std::string>{});
  }
}

}  // namespace
