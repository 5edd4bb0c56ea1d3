// Where the board keeps its table file: beside the program when the user may
// write its folder, else in the user's data folder, made on the first save,
// with 打开表格 reading the table beside the program until then.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLocale>
#include <filesystem>

#include "app/board_table.h"
#include "board/pool_download.h"
#include "platform/encoding.h"
#include "tests/support/pool_json.h"
#include "tests/support/pool_service.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// ChooseTablePlace as "nobody" when the tests run as root (root may write any
// folder), as the user itself otherwise; the three paths, one a line.
std::string ChooseAsOrdinaryUser(const std::string& program_folder, const std::string& data_folder) {
  auto choose = [&] {
    TablePlace place = ChooseTablePlace(Utf8ToGbk(program_folder), Utf8ToGbk(data_folder));
    return GbkToUtf8(place.path) + "\n" + GbkToUtf8(place.fallback_path) + "\n" + GbkToUtf8(place.folder);
  };
  if (::geteuid() != 0) return choose();
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return "no pipe";
  pid_t child = ::fork();
  if (child == 0) {
    std::string answer = ::setgid(65534) == 0 && ::setuid(65534) == 0 ? choose() : "cannot become nobody";
    bool written = ::write(pipe_ends[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(pipe_ends[1]);
  std::string answer;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(n));
  ::close(pipe_ends[0]);
  ::waitpid(child, nullptr, 0);
  return answer;
}

TEST(TablePlace, BesideTheProgramWhenItsFolderIsWritableElseInTheDataFolder) {
  TempDir dir;
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_exec);
  const std::string data = dir.File("data/limitup-board");
  struct Case {
    const char* program;
    fs::perms perms;
    std::string data_folder;
    std::string expected;  // path, fallback, folder
  };
  const fs::perms read_only =
      fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec;
  const Case cases[] = {
      {"own folder", fs::perms::all, data, dir.File("own folder/涨停原因.txt") + "\n\n"},
      {"installed", read_only, data, data + "/涨停原因.txt\n" + dir.File("installed/涨停原因.txt") + "\n" + data},
      // Without a data folder (no home) the table stays beside the program.
      {"homeless", read_only, "", dir.File("homeless/涨停原因.txt") + "\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    fs::create_directory(dir.File(c.program));
    fs::permissions(dir.File(c.program), c.perms);
    EXPECT_EQ(ChooseAsOrdinaryUser(dir.File(c.program), c.data_folder), c.expected);
    EXPECT_FALSE(fs::exists(data));  // chosen, not made
  }
}

TEST(TablePlace, TheDataFolderIsMadeOnTheFirstSaveAndReadFromBesideTheProgramUntilThen) {
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  qputenv("TZ", "Asia/Shanghai");
  TempDir dir;
  fs::create_directory(dir.File("program"));
  auto old = MakeBoardTable();
  WriteTableHeader(*old);
  old->SetCellData(1, 3, kDataText, Gbk("旧表"));
  ASSERT_TRUE(old->SaveToFile(Utf8ToGbk(dir.File("program/涨停原因.txt"))));
  const std::string beside = ReadFileBytes(dir.File("program/涨停原因.txt"));

  ScriptEngine engine;
  Board board;
  board.table = MakeBoardTable();
  WriteTableHeader(*board.table);
  board.script_engine = &engine;
  const std::string data = dir.File("home/.local/share/limitup-board");
  board.table_path = Utf8ToGbk(data + "/涨停原因.txt");
  board.fallback_table_path = Utf8ToGbk(dir.File("program/涨停原因.txt"));
  board.table_folder = Utf8ToGbk(data);

  OnOpenClicked(board);  // the data folder holds none yet: the one beside the program
  EXPECT_EQ(board.table->CellAt(1, 3).text, Gbk("旧表"));
  EXPECT_FALSE(fs::exists(data));

  dir.Write("reply.json", PoolJson(3));
  PoolService service(dir.File("reply.json"), dir.File("ca"));
  qputenv("LIMITUP_CA_FILE", service.ca_file().c_str());
  board.pool_url = service.pool_url();
  OnFetchClicked(board);
  ASSERT_TRUE(fs::exists(data + "/涨停原因.txt"));
  EXPECT_EQ(ReadFileBytes(dir.File("program/涨停原因.txt")), beside);

  board.table = MakeBoardTable();
  OnOpenClicked(board);  // now the data folder's
  EXPECT_EQ(board.table->RowCount(), 8);
  EXPECT_EQ(board.table->CellAt(1, 3).text, Gbk("股票0"));
  QLocale::setDefault(QLocale::system());
}

}  // namespace
