// limitup-table: looks into the board's table files from the command line.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/command_line.h"
#include "platform/read_file.h"
#include "platform/status.h"
#include "tools/table_tool/table_report.h"
#include "tools/table_tool/xlsx_export.h"

namespace {

const char kUsage[] =
    "usage: limitup-table info FILE      header, settings and record counts\n"
    "       limitup-table dump FILE      the cells as tab-separated UTF-8 text\n"
    "       limitup-table csv FILE [OUT] the cells as CSV (UTF-8 with byte-order mark)\n"
    "       limitup-table xlsx FILE OUT  the cells as a spreadsheet workbook, every cell text\n";

// Whether two paths (UTF-8) name one file, through links too.
bool SameFile(const std::string& a, const std::string& b) {
  auto path = [](const std::string& utf8) { return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())); };
  std::error_code error;
  return std::filesystem::equivalent(path(a), path(b), error);
}

// Writes `text` on standard output; status 1, named on stderr, when it does not
// all arrive there (a full disk, a closed pipe), which the exit would not report.
int PrintOut(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return 0;
  std::fputs("limitup-table: cannot write standard output\n", stderr);
  return 1;
}

// Names the failure on stderr as "limitup-table: PATH: REASON"; status 1.
int Fail(const Status& failure) {
  std::fprintf(stderr, "limitup-table: %s: %s\n", failure.subject().c_str(), failure.reason().c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = CommandLineArguments(argc, argv);
  const size_t count = args.size();
  if (count == 2 && args[1] == "--version") return PrintOut("limitup-table " LIMITUP_VERSION "\n");
  if (count == 2 && args[1] == "--help") return PrintOut(kUsage);
  const std::string command = count > 1 ? args[1] : std::string();
  const bool xlsx = command == "xlsx";
  if (count < 3 || (command != "info" && command != "dump" && command != "csv" && !xlsx) ||
      (count > 3 && command != "csv" && !xlsx) || count > 4 || (xlsx && count != 4)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string& path = args[2];
  // An output written over the table file would replace the table with its export.
  if (count == 4 && SameFile(path, args[3])) {
    std::fprintf(stderr, "limitup-table: %s: is the table file itself, which stays as it is\n", args[3].c_str());
    return 1;
  }
  std::string data;
  if (TableLoadResult read = ReadTableFile(path, &data, ReadSharing::kReadersAndWriters); !read) {
    return Fail(read.status);
  }
  GridModel grid;
  if (TableLoadResult decoded = DecodeTableFile(data, grid); !decoded) return Fail(decoded.status.About("load", path));
  if (xlsx) {
    const Status exported = ExportXlsx(grid, args[3]);
    return exported ? 0 : Fail(exported);
  }
  std::string report = command == "info"   ? InfoReport(SummariseTableFile(data), grid)
                       : command == "dump" ? DumpReport(grid)
                                           : CsvReport(grid);
  if (count == 4) {
    const Status written = ReplaceFileAtomically(args[3], report);
    return written ? 0 : Fail(written.Because("cannot write the file"));
  }
  return PrintOut(report);
}
