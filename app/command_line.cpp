/*
 * Answers --version or --help on stdout and hands back the exit status, or nullopt so that the
 * board starts. The help text is put together when asked, with the same calls for the table's
 * place and the pool address as MakeBoard, so it shows what a run in this environment would use.
 */
#include "app/command_line.h"

#include <cstdio>
#include <string>

#include "board/board.h"
#include "platform/data_folder.h"
#include "platform/encoding.h"
#include "platform/program_folder.h"

namespace {

std::string HelpText() {
  // Not looked at: the place printed is the one the board would choose.
  EnterProgramFolder();
  TablePlace place = ChooseTablePlace(ProgramFolder(), BoardDataFolder());
  // The path and the pool address are held in GBK and the literals are UTF-8, hence the
  // conversions.
  return "usage: limitup-board [--help | --version]\n"
         "\n"
         "Downloads the day's pool of limit-up stocks into a table (按钮), keeps it in\n"
         "the table file 涨停原因.txt, reopens it (打开表格), and on a double-click on a\n"
         "row shows that stock in the trading terminal 通达信 on the same desktop.\n"
         "\n"
         "The table file is kept beside the program when you may write its folder;\n"
         "otherwise in $XDG_DATA_HOME/limitup-board/ (else ~/.local/share/limitup-board/),\n"
         "made on the first save. 打开表格 reads it from there, and from beside the\n"
         "program while that folder holds no table yet. For this user now:\n"
         "  " +
         GbkToUtf8(place.path) +
         "\n"
         "\n"
         "Environment:\n"
         "  LIMITUP_POOL_HOST  host or host:port of the pool service; now\n"
         "                     " +
         GbkToUtf8(PoolUrl()) +
         "\n"
         "  LIMITUP_CA_FILE    PEM file of authorities to trust instead of the system's\n"
         "  https_proxy, http_proxy, no_proxy  the proxy\n"
         "  WINEPREFIX, LIMITUP_WINE  a trading terminal under Wine (LIMITUP_WINE= turns it off)\n";
}

}  // namespace

std::optional<int> AnswerCommandLine(int argc, char** argv) {
  // argc counts the program name, so 2 means exactly one argument; "--help --version" gives 3 and
  // starts the board.
  if (argc != 2) return std::nullopt;
  const std::string asked = argv[1];
  std::string answer;
  if (asked == "--version") {
    answer = "limitup-board " LIMITUP_VERSION "\n";
  } else if (asked == "--help") {
    answer = HelpText();
  } else {
    return std::nullopt;
  }
  // fwrite may only fill the buffer, so a full disk can first show at the flush; both must succeed
  // for status 0.
  if (std::fwrite(answer.data(), 1, answer.size(), stdout) == answer.size() && std::fflush(stdout) == 0) return 0;
  std::fputs("limitup-board: cannot write standard output\n", stderr);
  return 1;
}
