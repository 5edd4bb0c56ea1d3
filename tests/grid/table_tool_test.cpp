/*
 * Runs the limitup-table program as a child process on saved table files and checks its exit
 * status, its output and the files it leaves. The fixture saves one small board table in a
 * temporary folder before each test; the tests read it, damage copies of it or save tables of
 * their own. RunTool serves where standard output matters, while tests of error messages go
 * through the shell and read them back from the file `err`.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "app/board_table.h"
#include "grid/grid_model.h"
#include "platform/encoding.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

struct ToolRun {
  int status;
  std::string out;
};

// Output is read to its end before the wait, since a child blocked on a full pipe would never
// exit. Each line gets its newline back, so a missing last newline goes unseen. The status is -1
// when the wait yields none.
ToolRun RunTool(const std::vector<std::string>& args) {
  std::vector<std::string> argv{BinaryPath("limitup-table")};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess tool(argv);
  ToolRun run{-1, {}};
  while (auto line = tool.ReadLine(std::chrono::seconds(20))) run.out += *line + "\n";
  run.status = tool.Wait().value_or(-1);
  return run;
}

class TableTool : public testing::Test {
 protected:
  void SetUp() override {
    auto t = MakeBoardTable();
    WriteTableHeader(*t);
    // Becomes row 5, after the board's rows 0 to 4, hence `rows 6` in the info test.
    t->InsertRow();
    t->SetCellData(5, 1, kDataText, Text("000001"));
    t->SetCellData(5, 3, kDataText, Gbk("平安银行"));
    t->SetCellData(5, 7, kDataText, Gbk("利好\t\"回购\",\\增持"));
    ASSERT_TRUE(t->SaveToFile(dir_.File("table")));
  }
  TempDir dir_;
};

TEST_F(TableTool, InfoDumpAndCsv) {
  ToolRun info = RunTool({"info", dir_.File("table")});
  EXPECT_EQ(info.status, 0);
  EXPECT_NE(info.out.find("version 6"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("rows 6 (fixed 1)"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("states 21"), std::string::npos) << info.out;

  ToolRun dump = RunTool({"dump", dir_.File("table")});
  EXPECT_EQ(dump.status, 0);
  EXPECT_NE(dump.out.find("序号\t股票代码\t连板"), std::string::npos) << dump.out;
  // Four tabs lead from column 3 to column 7, past three empty cells. The cell's own tab is
  // written as \t and its backslash doubled, so neither can be taken for a separator or an escape.
  EXPECT_NE(dump.out.find("\t000001\t\t平安银行\t\t\t\t利好\\t\"回购\",\\\\增持\n"), std::string::npos) << dump.out;

  ASSERT_EQ(RunTool({"csv", dir_.File("table"), dir_.File("out.csv")}).status, 0);
  std::string csv = dir_.Read("out.csv");
  EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(csv.find(",000001,,平安银行,,,,\"利好\t\"\"回购\"\",\\增持\"\r\n"), std::string::npos) << csv;
}

TEST_F(TableTool, CsvGuardsCellsThatSpreadsheetsReadAsFormulas) {
  // The apostrophe goes in before the CSV quoting: a carriage return and `=1` gain the apostrophe
  // first, then quotes around the whole for the carriage return. A tab alone brings no quotes, and
  // `a=b` stays bare because its = is not first.
  struct Case {
    const char* cell;
    const char* csv;  // the field as the CSV holds it
  } cases[] = {
      {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
      {"+86 10", "'+86 10"},
      {"-5%", "'-5%"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\t=1", "'\t=1"},
      {"\r=1", "\"'\r=1\""},
      {"a=b", "a=b"},
      {"'=1", "'=1"},
  };
  GridModel g;
  g.SetColumnCount(1);
  g.SetRowCount(static_cast<int32_t>(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i)
    g.SetCellData(static_cast<int32_t>(i), 0, kDataText, Text(cases[i].cell));
  ASSERT_TRUE(g.SaveToFile(dir_.File("formulas")));
  ASSERT_EQ(RunTool({"csv", dir_.File("formulas"), dir_.File("out.csv")}).status, 0);
  std::string expected = "\xEF\xBB\xBF";
  for (const Case& c : cases) expected += std::string(c.csv) + "\r\n";
  EXPECT_EQ(dir_.Read("out.csv"), expected);

  ToolRun dump = RunTool({"dump", dir_.File("formulas")});
  EXPECT_EQ(dump.status, 0);
  EXPECT_EQ(dump.out,
            "=HYPERLINK(\"http://x\")\n+86 10\n-5%\n@SUM(A1)\n\\t=1\n\\r=1\na=b\n'=1\n");  // exact, unguarded
}

// An output path that names the table file, itself or through a link, would
// replace the table with its export.
TEST_F(TableTool, OutputOverTheTableFileIsRefused) {
  const std::string table = dir_.Read("table");
  std::filesystem::create_symlink(dir_.File("table"), dir_.File("link"));
  for (const char* out : {"table", "link"}) {
    SCOPED_TRACE(out);
    std::string command = "'" + BinaryPath("limitup-table") + "' csv '" + dir_.File("table") + "' '" + dir_.File(out) +
                          "' 2>'" + dir_.File("err") + "'";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_NE(dir_.Read("err").find("is the table file itself"), std::string::npos) << dir_.Read("err");
    // A refusal that came after opening the output for writing would already have emptied the
    // table, so its bytes are compared too.
    EXPECT_EQ(dir_.Read("table"), table);
  }
}

// Output that cannot be written (here a full disk) is a failure with its reason,
// also when it is small enough to wait in the buffer until the exit.
TEST_F(TableTool, StandardOutputThatCannotBeWrittenFails) {
  const std::vector<std::vector<std::string>> commands = {{"--version"},
                                                          {"--help"},
                                                          {"info", dir_.File("table")},
                                                          {"dump", dir_.File("table")},
                                                          {"csv", dir_.File("table")}};
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    std::string command = "'" + BinaryPath("limitup-table") + "'";
    for (const std::string& arg : args) command += " '" + arg + "'";
    // /dev/full opens normally but fails writes as a full disk does. std::system returns a wait
    // status, not the exit code, so it is unpacked before the comparison with 1.
    int status = std::system((command + " >/dev/full 2>'" + dir_.File("err") + "'").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(dir_.Read("err"), "limitup-table: cannot write standard output\n");
  }
}

TEST_F(TableTool, RejectedFilesNameTheReason) {
  std::string file = dir_.Read("table");
  // Bytes 4 to 7 hold the version, lowest byte first. The explicit length keeps the zero bytes, at
  // which the literal would otherwise end.
  dir_.Write("v7", file.substr(0, 4) + std::string("\x07\0\0\0", 4) + file.substr(8));
  dir_.Write("short", file.substr(0, 100));
  dir_.Write("cut", file.substr(0, file.size() - 3));
  std::filesystem::create_directory(dir_.File("folder"));
  struct Case {
    std::string file, reason;
  } cases[] = {{"v7", "unsupported version 7"},
               {"short", "too short"},
               {"cut", "state records end early"},
               {"missing", "cannot open"},
               {"folder", "not a regular file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> argv{BinaryPath("limitup-table"), "dump", dir_.File(c.file)};
    std::string command;
    for (auto& a : argv) command += "'" + a + "' ";
    std::string err = dir_.File("err");
    // The shell empties `err` for each run, so a reason found there cannot come from the case
    // before.
    int status = std::system((command + "2>'" + err + "' >/dev/null").c_str());
    EXPECT_NE(status, 0);
    EXPECT_NE(ReadFileBytes(err).find(c.reason), std::string::npos) << ReadFileBytes(err);
  }
}

}  // namespace
