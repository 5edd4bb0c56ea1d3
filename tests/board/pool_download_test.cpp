#include "board/pool_download.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/board_table.h"
#include "grid/grid_model.h"
#include "platform/com.h"
#include "platform/encoding.h"
#include "platform/file_save_queue_test_helper.h"
#include "platform/script_control.h"
#include "script/strict_json_reader.h"
#include "tests/support/child_process.h"
#include "tests/support/large_replies.h"
#include "tests/support/pool_service.h"
#include "tests/support/same_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terminal_standins.h"

namespace {

class PoolDownload : public testing::Test {
 protected:
  // Times are rendered in the user's locale and time zone: pin a trader's in Shanghai.
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    qputenv("TZ", "Asia/Shanghai");
    table_ = MakeBoardTable();
    WriteTableHeader(*table_);
    board_.table = table_;
    board_.script_engine = &engine_;
    board_.table_path = Utf8ToGbk(dir_.path()) + "/" + Gbk("涨停原因.txt");
  }
  void TearDown() override { QLocale::setDefault(machine_locale_); }
  // Starts a service answering with `json` (and `extra` options) and points the board at it.
  void Serve(const std::string& json, const std::vector<std::string>& extra = {}) {
    dir_.Write("reply.json", json);
    service_ = std::make_unique<PoolService>(dir_.File("reply.json"), dir_.File("ca"), extra);
    qputenv("LIMITUP_CA_FILE", service_->ca_file().c_str());
    board_.pool_url = service_->pool_url();
  }
  std::string TableFile() const { return ReadFileBytes(dir_.File("涨停原因.txt")); }
  // Closing the window quits the application, and a quitting application
  // ends every wait: the download resumes to an empty reply and writes
  // nothing. Runs in a child process, which it ends with the service.
  [[noreturn]] void QuitDuringTheFetch() {
    QTimer::singleShot(100, [] { QCoreApplication::exit(0); });
    OnFetchClicked(board_);
    std::fprintf(stderr, "rows %d, table file [%s]\n", table_->RowCount(), TableFile().c_str());
    std::fflush(stderr);
    service_.reset();
    std::_Exit(0);
  }
  Text Cell(int r, int c) const { return table_->CellAt(r, c).text; }

  const QLocale machine_locale_;
  TempDir dir_;
  ScriptEngine engine_;
  std::shared_ptr<GridModel> table_;
  Board board_;
  std::unique_ptr<PoolService> service_;
};

TEST_F(PoolDownload, FirstClickFillsOneRowPerStockAndSavesTheTable) {
  Serve(PoolJson(3));
  OnFetchClicked(board_);
  ASSERT_EQ(table_->RowCount(), 8);
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    const int k = i - 1;
    EXPECT_EQ(Cell(i, 0), std::to_string(i));
    EXPECT_EQ(Cell(i, 1), "60000" + std::to_string(k));  // cut to six bytes
    EXPECT_EQ(Cell(i, 2), std::to_string(k + 1));
    EXPECT_EQ(Cell(i, 3), Gbk("股票" + std::to_string(k)));
    EXPECT_EQ(Cell(i, 4), k == 2 ? Text() : Gbk("题材" + std::to_string(k)));
    EXPECT_EQ(Cell(i, 7), Gbk("业绩预增" + std::to_string(k)));
  }
  EXPECT_EQ(Cell(1, 5), "2023/11/14 09:25:00");  // first seal in the opening auction, to the second
  EXPECT_EQ(Cell(1, 6), "2023/11/14 10:25:12");
  for (int r = 4; r < 8; ++r) EXPECT_EQ(Cell(r, 1), "");
  GridModel saved;
  ASSERT_TRUE(DecodeTableFile(TableFile(), saved).ok());
  // Reading marks the non-empty data cells that had no state modified: 5 + 5 + 4 new state records.
  EXPECT_EQ(EncodeTableFile(saved).size(), EncodeTableFile(*table_).size() + 12 * 14);
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) EXPECT_EQ(saved.CellAt(r, c).text, Cell(r, c));
  }
}

// Old rows must never pass for today's: a later, shorter pool leaves exactly
// what a first click with it leaves in a fresh window, in the table and its
// file, and the file it replaced stays in a dated copy beside it.
TEST_F(PoolDownload, ALaterShorterPoolReplacesTheRowsAndKeepsTheOldFileInADatedCopy) {
  Serve(PoolJson(3));
  OnFetchClicked(board_);
  table_->SetCellData(3, 7, kDataText, Text("kept"));
  ASSERT_TRUE(table_->SaveToFile(board_.table_path));
  const std::string replaced = TableFile();
  // The file was last saved on 2026-12-21 at 15:10, Shanghai time.
  std::filesystem::last_write_time(
      dir_.File("涨停原因.txt"),
      std::filesystem::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1797837000))));
  dir_.Write("reply.json", PoolJson(2));
  OnFetchClicked(board_);

  auto fresh = MakeBoardTable();
  WriteTableHeader(*fresh);
  Board first = board_;
  first.table = fresh;
  first.table_path = Utf8ToGbk(dir_.File("fresh.txt"));
  OnFetchClicked(first);
  EXPECT_EQ(table_->RowCount(), 7);
  EXPECT_EQ(Cell(2, 1), "600001");
  EXPECT_EQ(Cell(3, 7), "");
  for (int r = 0; r < 7; ++r) {
    for (int c = 0; c < 8; ++c) EXPECT_EQ(Cell(r, c), fresh->CellAt(r, c).text) << r << "," << c;
  }
  EXPECT_TRUE(SameBytes(TableFile(), ReadFileBytes(dir_.File("fresh.txt"))));
  EXPECT_TRUE(SameBytes(ReadFileBytes(dir_.File("涨停原因历史/涨停原因-2026-12-21.txt")), replaced));
}

TEST_F(PoolDownload, TheCodeIsCutToSixBytesWithoutSplittingACharacter) {
  struct Case {
    const char* symbol;  // UTF-8 in the reply
    const char* code;    // UTF-8, shown as GBK
  } cases[] = {
      {"600519.SS", "600519"}, {"60051", "60051"}, {"", ""},
      {"通汽控股", "通汽控"},  // three two-byte characters fill the six bytes
      {"60116通", "60116"},    // the sixth byte would be half of 通
  };
  std::string json = "{\"data\":[";
  for (const Case& c : cases) json += std::string(json.back() == '[' ? "" : ",") + "{\"symbol\":\"" + c.symbol + "\"}";
  Serve(json + "]}");
  OnFetchClicked(board_);
  for (int i = 1; i <= static_cast<int>(std::size(cases)); ++i) {
    SCOPED_TRACE(cases[i - 1].symbol);
    EXPECT_EQ(Cell(i, 1), Gbk(cases[i - 1].code));
  }
}

TEST_F(PoolDownload, AnEmojiCostsOnlyItsOwnCharacter) {
  Serve(PoolJson(3, "机器人订单\xF0\x9F\x9A\x80放量"));
  OnFetchClicked(board_);
  EXPECT_EQ(table_->RowCount(), 8);
  EXPECT_EQ(Cell(2, 7), Gbk("机器人订单?放量"));
}

// A failed download changes neither the table nor its file; it writes one
// line naming the reason to stderr and shows one box, the trader's words first.
TEST_F(PoolDownload, FailedDownloadsChangeNothingAndSayWhyInABox) {
  struct Case {
    const char* name;
    std::string json;
    std::vector<std::string> extra;
    std::string reason;              // empty: no line at all
    std::string words;               // UTF-8, a part of the box's text; empty: no box
    bool without_component = false;  // no script component can be made to read the reply
  } cases[] = {
      {"404 page",
       "<html>404</html>",
       {"--status", "404"},
       "the reply is not JSON (HTTP status 404)",
       "回复了 HTTP 状态 404，回复的内容不是涨停池"},
      {"not JSON", "<html>maintenance</html>", {}, "the reply is not JSON", "的回复不是 JSON，不是涨停池"},
      {"data missing", "{\"code\":1}", {}, "the reply has no \"data\" array", "的回复里没有 \"data\" 数组"},
      {"data not an array",
       "{\"data\":{\"symbol\":\"600519\"}}",
       {},
       "the reply has no \"data\" array",
       "的回复里没有 \"data\" 数组"},
      {"empty body",
       "",
       {"--status", "204"},
       "the reply's body is empty (HTTP status 204)",
       "的回复是空的（HTTP 状态 204）"},
      {"malformed UTF-8",
       "{\"data\":[{\"symbol\":\"600519\",\"stock_chi_name\":\"\xE6\xB6\"}]}",
       {},
       "the reply could not be converted from UTF-8 to GBK",
       "的回复不是 UTF-8 文本"},
      {"larger than any pool (8 MiB)",
       "{\"data\":[{\"symbol\":\"600519\"}]}" + std::string(8 * 1024 * 1024, ' '),
       {},
       "the reply is larger than 8388608 bytes, too large for a pool: the transfer was stopped",
       "回复超过了 8 MB 的上限"},
      {"empty data: a day without stocks, no failure", "{\"data\":[]}", {}, "", ""},
      // Each failure is told as the step that found it: a reply no script
      // component could read is not a reply that is not JSON, and one that
      // converts to no text at all is not one that could not be converted.
      {"no script component to read the reply",
       PoolJson(3),
       {},
       "the script component could not be created",
       "回复了，但是看板读不了回复：脚本组件（MSScriptControl.ScriptControl）无法创建。",
       true},
      {"a byte-order mark alone", "\xEF\xBB\xBF", {}, "the reply is not JSON", "的回复不是 JSON，不是涨停池"},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // Replies over the grammar's size limits, refused before any engine reads them.
  const std::vector<LargeReply> large = LargeReplies();
  for (const LargeReply& reply : large) {
    if (!reply.within_limits()) {
      all.push_back({reply.name.c_str(), reply.json, {}, "the reply is " + reply.refusal, "的回复里的数据太多"});
    }
  }
  for (const Case& c : all) {
    SCOPED_TRACE(c.name);
    Serve(c.json, c.extra);
    if (c.without_component) {
      com::RegisterClassFactory("MSScriptControl.ScriptControl",
                                [](uint32_t, com::Unknown**) { return com::kClassNotRegistered; });
    }
    BoxCloser boxes;
    testing::internal::CaptureStderr();
    OnFetchClicked(board_);
    std::string said = testing::internal::GetCapturedStderr();
    if (c.without_component) {
      com::UnregisterClassFactory("MSScriptControl.ScriptControl");
      com::RegisterScriptControl(StrictJsonReader());
    }
    EXPECT_EQ(said, c.reason.empty() ? "" : "limitup-board: the pool download failed: " + c.reason + "\n");
    if (c.words.empty()) {
      EXPECT_TRUE(boxes.seen().empty());
    } else {
      ASSERT_EQ(boxes.seen().size(), 1u);
      const std::string& box = boxes.seen()[0];
      EXPECT_EQ(box.rfind("信息：|这次没有下载到涨停池，表格和表格文件都没有改动。\n", 0), 0u) << box;
      EXPECT_NE(box.find(c.words), std::string::npos) << box;
      EXPECT_NE(box.find("技术原因：" + GbkToUtf8(board_.pool_url) + ": " + c.reason), std::string::npos) << box;
    }
    EXPECT_EQ(table_->RowCount(), 5);
    EXPECT_EQ(TableFile(), "");
  }
  board_.pool_url = "https://127.0.0.1:1/api/pool/detail?pool_name=limit_up";  // no service at all
  BoxCloser boxes;
  testing::internal::CaptureStderr();
  OnFetchClicked(board_);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.rfind("limitup-board: the pool download failed: Failed to connect to 127.0.0.1 port 1 ", 0), 0u)
      << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  ASSERT_EQ(boxes.seen().size(), 1u);
  EXPECT_NE(boxes.seen()[0].find("在 127.0.0.1:1 连不上涨停池服务"), std::string::npos) << boxes.seen()[0];
  EXPECT_NE(boxes.seen()[0].find("LIMITUP_POOL_HOST"), std::string::npos) << boxes.seen()[0];
  EXPECT_EQ(table_->RowCount(), 5);
}

TEST_F(PoolDownload, ReopeningReplacesTheTableWithTheFile) {
  OnOpenClicked(board_);  // no file yet: nothing happens, nothing is shown
  EXPECT_EQ(table_->RowCount(), 5);
  Serve(PoolJson(3));
  OnFetchClicked(board_);
  auto other = MakeBoardTable();
  WriteTableHeader(*other);
  other->SetCellData(1, 3, kDataText, Gbk("替换"));
  ASSERT_TRUE(other->SaveToFile(board_.table_path));
  OnOpenClicked(board_);
  EXPECT_EQ(table_->RowCount(), 5);
  EXPECT_EQ(Cell(1, 3), Gbk("替换"));
}

// A table file that cannot be read leaves the table as it was; the window
// shows nothing, and one line on stderr names the file and the reason.
TEST_F(PoolDownload, ReopeningAFileThatCannotBeReadSaysWhyOnStderr) {
  struct Case {
    const char* name;
    const char* bytes;  // nullptr: no file at all
    const char* reason;
  } cases[] = {
      {"no file", nullptr, "cannot open the file"},
      {"a short file", "EGRD", "file too short: 4 bytes, a table file has at least 540"},
  };
  const std::string before = EncodeTableFile(*table_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.bytes) dir_.Write("涨停原因.txt", c.bytes);
    testing::internal::CaptureStderr();
    OnOpenClicked(board_);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "limitup-board: the table file could not be read: " + dir_.File("涨停原因.txt") + ": " + c.reason + "\n");
    EXPECT_EQ(EncodeTableFile(*table_), before);
  }
}

TEST_F(PoolDownload, AClickDuringTheFetchRunsAWholeDownloadOfItsOwn) {
  Serve(PoolJson(3), {"--delay-ms", "400"});
  QTimer::singleShot(100, [&] { OnFetchClicked(board_); });
  OnFetchClicked(board_);
  // Each run replaces the rows when it starts writing: the last one leaves its whole pool.
  EXPECT_EQ(table_->RowCount(), 8);
  EXPECT_EQ(Cell(3, 1), "600002");
  EXPECT_EQ(Cell(4, 1), "");
}

TEST_F(PoolDownload, TheApplicationQuittingDuringTheFetchEndsTheDownload) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Serve(PoolJson(3), {"--delay-ms", "1500"});
  EXPECT_EXIT(QuitDuringTheFetch(), testing::ExitedWithCode(0),
              "limitup-board: the pool download failed: the program is quitting: the wait ended\n"
              "rows 5, table file \\[\\]\n");
}

TEST_F(PoolDownload, EverySaveOfTheFixtureIsTheWholeTableAfterOneOfItsRows) {
  Serve(ReadFileBytes(SourcePath("tools/pool_service/fixture/pool.json")));
  // The file as each save left it, read on the writing thread before the next.
  std::vector<std::string> saves;
  FileSaveQueueTestHelper::SetObserver(*board_.table_saves, [&](const std::string&, bool replaced) {
    EXPECT_TRUE(replaced);
    saves.push_back(TableFile());
  });
  OnFetchClicked(board_);
  FileSaveQueueTestHelper::SetObserver(*board_.table_saves, nullptr);
  const int32_t stocks = table_->RowCount() - 5;
  ASSERT_EQ(stocks, 80);
  // The tables after each row, built again from the texts the download wrote.
  std::vector<std::string> after_row;
  auto expected = MakeBoardTable();
  WriteTableHeader(*expected);
  for (int32_t r = 1; r <= stocks; ++r) {
    expected->InsertRow();
    for (int32_t c = 0; c < 8; ++c) expected->SetCellData(r, c, kDataText, Cell(r, c));
    after_row.push_back(EncodeTableFile(*expected));
  }
  // A save that a later one superseded before it began is not written; every
  // file written holds the table after a later row than the one before, and
  // the last holds all of them when the click returns.
  ASSERT_FALSE(saves.empty());
  int32_t last_rows = 0;
  for (const std::string& saved : saves) {
    ASSERT_GE(saved.size(), 16u);
    const int32_t rows = static_cast<unsigned char>(saved[12]) | static_cast<unsigned char>(saved[13]) << 8;
    SCOPED_TRACE(rows);
    ASSERT_GT(rows - 5, last_rows);
    ASSERT_LE(rows - 5, stocks);
    last_rows = rows - 5;
    EXPECT_TRUE(SameBytes(saved, after_row[last_rows - 1]));
  }
  EXPECT_EQ(last_rows, stocks);
  EXPECT_TRUE(SameBytes(TableFile(), after_row.back()));
}

}  // namespace
