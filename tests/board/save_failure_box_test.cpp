// A click whose saves of the table file fail tells the trader so: one box
// naming the file and the reason, and one line on stderr. The real download
// handler against the pool service, with table paths the board cannot write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <ostream>

#include "app/board_table.h"
#include "board/pool_download.h"
#include "platform/encoding.h"
#include "tests/support/full_disk_writer.h"
#include "tests/support/pool_service.h"
#include "tests/support/save_failure_text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terminal_standins.h"

namespace {

struct Case {
  const char* name;
  // Makes the table path unwritable for the user; returns the path (UTF-8).
  std::string (*prepare)(const TempDir& dir);
  const char* reason;
  const char* words;   // the trader's, in the box
  bool ordinary_user;  // root could write there: the click runs as "nobody"
  // The dated copy of the file as it stands goes into a folder beside it,
  // which "nobody" may not make there either.
  bool copy_fails;
};
// Gives the cases the same names in every run (CTest shows them).
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::string TableIsAFolder(const TempDir& dir) {
  std::filesystem::create_directory(dir.File("涨停原因.txt"));
  return dir.File("涨停原因.txt");
}

std::string ReadOnlyFolder(const TempDir& dir) {
  std::filesystem::create_directory(dir.File("read-only"));
  ::chmod(dir.File("read-only").c_str(), 0555);
  return dir.File("read-only/涨停原因.txt");
}

std::string ReadOnlyTableFile(const TempDir& dir) {
  dir.Write("涨停原因.txt", "kept");
  ::chmod(dir.File("涨停原因.txt").c_str(), 0444);
  return dir.File("涨停原因.txt");
}

const Case kCases[] = {
    {"the table path is a folder", TableIsAFolder, "the path names a folder", "这个路径不是普通文件（是文件夹或设备）",
     false, false},
    {"a read-only folder", ReadOnlyFolder, "permission denied", "没有权限写入（文件夹不允许写，或文件是只读的）", true,
     false},
    {"a read-only table file", ReadOnlyTableFile, "permission denied", "没有权限写入（文件夹不允许写，或文件是只读的）",
     true, true},
};

// While it lives, files are opened as "nobody" when the tests run as root,
// who may write anywhere; the real user stays root, to become root again.
class OrdinaryUser {
 public:
  explicit OrdinaryUser(bool wanted) : changed_(wanted && ::geteuid() == 0) {
    if (changed_ && (::setegid(65534) != 0 || ::seteuid(65534) != 0)) ADD_FAILURE() << "cannot become nobody";
  }
  ~OrdinaryUser() {
    if (changed_ && (::seteuid(0) != 0 || ::setegid(0) != 0)) std::abort();
  }

 private:
  const bool changed_;
};

// "YYYY-MM-DD" of the last write of the file at `path`, in local time.
std::string LocalDate(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return {};
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", std::localtime(&st.st_mtime));
  return date;
}

class SaveFailureBox : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    ::chmod(dir_.path().c_str(), 0755);  // "nobody" may go in
    board_.table = MakeBoardTable();
    WriteTableHeader(*board_.table);
    board_.script_engine = &engine_;
    dir_.Write("reply.json", PoolJson(3));
    service_ = std::make_unique<PoolService>(dir_.File("reply.json"), dir_.File("ca"));
    ::chmod(dir_.File("ca").c_str(), 0755);
    ::chmod(service_->ca_file().c_str(), 0644);
    qputenv("LIMITUP_CA_FILE", service_->ca_file().c_str());
    board_.pool_url = service_->pool_url();
  }
  TempDir dir_;
  ScriptEngine engine_;
  Board board_;
  std::unique_ptr<PoolService> service_;
};

TEST_P(SaveFailureBox, OneBoxNamesTheFileAndTheReason) {
  const std::string path = GetParam().prepare(dir_);
  board_.table_path = Utf8ToGbk(path);
  {
    OrdinaryUser user(GetParam().ordinary_user);
    BoxCloser boxes;
    testing::internal::CaptureStderr();
    OnFetchClicked(board_);
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string reason = GetParam().reason;
    // A save that a later one superseded before it began is never tried, so
    // one to three of the three saves failed.
    const int failed = FailedSaveCount(said);
    EXPECT_TRUE(failed >= 1 && failed <= 3) << said;
    const std::string copy = dir_.File("涨停原因历史/涨停原因-") + LocalDate(path) + ".txt";
    EXPECT_EQ(said, std::string(GetParam().copy_fails
                                    ? "limitup-board: the table file's dated copy could not be kept: " + copy +
                                          ": permission denied\n"
                                    : "") +
                        "limitup-board: the table file could not be saved (" + std::to_string(failed) +
                        " of the click's saves failed): " + path + ": " + reason + "\n");
    std::string text = SaveFailureText(path, GetParam().words, reason, failed);
    if (GetParam().copy_fails) {
      // The copies' folder could not be made: that is the reason, not a missing folder.
      text =
          CopyFailureText(copy, "没有权限写入（文件夹不允许写，或文件是只读的）", "permission denied") + "\n\n" + text;
    }
    EXPECT_EQ(boxes.seen(), std::vector<std::string>{"信息：|" + text});
  }
  EXPECT_EQ(board_.table->RowCount(), 8);  // the rows are shown all the same
  EXPECT_EQ(board_.table->CellAt(3, 1).text, "600002");
  // The next click whose saves succeed shows nothing.
  std::filesystem::remove(path);
  std::filesystem::permissions(std::filesystem::path(path).parent_path(), std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add);
  BoxCloser boxes;
  OnFetchClicked(board_);
  EXPECT_TRUE(boxes.seen().empty());
  EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

// A table kept in the user's data folder, which cannot be made where "nobody"
// may not write: the box tells why the folder could not be made, not that it
// does not exist, for a download's saves and for an edit's.
class DataFolderFailureBox : public SaveFailureBox {};

TEST_F(DataFolderFailureBox, TellsWhyTheFolderCouldNotBeMade) {
  ReadOnlyFolder(dir_);
  const std::string data = dir_.File("read-only/limitup-board");
  const std::string path = data + "/涨停原因.txt";
  board_.table_path = Utf8ToGbk(path);
  board_.table_folder = Utf8ToGbk(data);
  const std::string reason = "permission denied";
  const std::string words = "没有权限写入（文件夹不允许写，或文件是只读的）";
  OrdinaryUser user(true);
  for (void (*click)(const Board&) : {&OnFetchClicked, &OnTableEdited}) {
    BoxCloser boxes;
    testing::internal::CaptureStderr();
    click(board_);
    const std::string said = testing::internal::GetCapturedStderr();
    const int failed = FailedSaveCount(said);
    EXPECT_TRUE(failed >= 1 && failed <= 3) << said;
    EXPECT_EQ(said, "limitup-board: the table file could not be saved (" + std::to_string(failed) +
                        " of the click's saves failed): " + path + ": " + reason + "\n");
    EXPECT_EQ(boxes.seen(), std::vector<std::string>{"信息：|" + SaveFailureText(path, words, reason, failed)});
  }
  EXPECT_FALSE(std::filesystem::exists(data));
}

// A disk that fills up under the board's own save path: each save of the table
// file gets its first bytes written, then fails, and the old file stays.
using FullDiskSaveFailureBox = SaveFailureBox;

TEST_F(FullDiskSaveFailureBox, OneBoxNamesTheFileAndTheFullDisk) {
  dir_.Write("涨停原因.txt", "kept");  // small enough for its dated copy to fit
  const std::string path = dir_.File("涨停原因.txt");
  board_.table_path = Utf8ToGbk(path);
  const FullDiskWriter full_disk(100);
  board_.table_saves = std::make_shared<FileSaveQueue>(FileSaveQueue::kDefaultMaxWaiting, full_disk);
  BoxCloser boxes;
  testing::internal::CaptureStderr();
  OnFetchClicked(board_);
  const std::string said = testing::internal::GetCapturedStderr();
  const int failed = FailedSaveCount(said);
  EXPECT_TRUE(failed >= 1 && failed <= 3) << said;
  EXPECT_EQ(said, "limitup-board: the table file could not be saved (" + std::to_string(failed) +
                      " of the click's saves failed): " + path + ": the disk is full\n");
  EXPECT_EQ(boxes.seen(),
            std::vector<std::string>{"信息：|" + SaveFailureText(path, "磁盘已满", "the disk is full", failed)});
  EXPECT_EQ(board_.table->RowCount(), 8);  // the rows are shown all the same
  EXPECT_EQ(dir_.Read("涨停原因.txt"), "kept");
  board_.table_saves.reset();  // before the writer goes
}

INSTANTIATE_TEST_SUITE_P(Paths, SaveFailureBox, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::to_string(info.index); });

}  // namespace
