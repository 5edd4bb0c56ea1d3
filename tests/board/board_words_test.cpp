// What the board tells the trader in words: the window's title for each state
// of the table, and the box of a download whose fetch failed, by the kind of
// failure. Pure functions, so one table of cases runs on both builds.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "board/board_title.h"
#include "board/click_report.h"
#include "platform/local_time.h"

namespace {

// Three instants: a morning, that afternoon, and three days before.
constexpr int64_t kMorning = 1797816662;
constexpr int64_t kAfternoon = kMorning + 19800;
constexpr int64_t kFriday = kMorning - 3 * 86400;

// "HH:MM:SS", or with "YYYY/MM/DD " in front, of `at` in the user's time zone.
std::string Local(int64_t at, bool with_date = false) {
  const LocalDateTime t = ToLocalTime(at);
  char text[32];
  if (with_date) {
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
  } else {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  }
  return text;
}

TEST(BoardWords, TheTitleSaysWhatTheTableShows) {
  using Outcome = BoardTitleState::Outcome;
  const TableOrigin nothing;
  const TableOrigin downloaded{TableOrigin::Kind::kDownload, 80, kMorning, {}};
  const TableOrigin from_friday{TableOrigin::Kind::kDownload, 3, kFriday, {}};
  const TableOrigin file{TableOrigin::Kind::kFile, 0, kFriday, "D:\\a\\table.txt"};
  const TableOrigin terminal_folder{TableOrigin::Kind::kFile, 0, kMorning, "/home/t/\xcd\xa8\xb4\xef\xd0\xc5/x.txt"};
  const std::string morning = Local(kMorning), afternoon = Local(kAfternoon), friday = Local(kFriday, true);
  ASSERT_TRUE(ToLocalTime(kMorning).SameDay(ToLocalTime(kAfternoon)));  // in any time zone
  struct Case {
    const char* name;
    BoardTitleState state;
    std::string title;
  } cases[] = {
      {"at start", {nothing, Outcome::kNone, 0, 0}, "涨停板"},
      {"after a download", {downloaded, Outcome::kNone, 0, 0}, "涨停板 - 80 只涨停股，" + morning + " 下载"},
      {"rows of another day", {from_friday, Outcome::kNone, 0, 0}, "涨停板 - 3 只涨停股，" + friday + " 下载"},
      {"after 打开表格", {file, Outcome::kNone, 0, 0}, "涨停板 - 表格文件 D:\\a\\table.txt，最后保存于 " + friday},
      {"while a download waits",
       {downloaded, Outcome::kNone, 0, 2},
       "涨停板 - 正在下载涨停池…；表格：80 只涨停股，" + morning + " 下载"},
      {"after a failed download",
       {downloaded, Outcome::kFailed, kAfternoon, 0},
       "涨停板 - 下载失败（" + afternoon + "）；表格：80 只涨停股，" + morning + " 下载"},
      {"after an empty pool, nothing shown",
       {nothing, Outcome::kEmptyPool, kMorning, 0},
       "涨停板 - 涨停池是空的（" + morning + " 下载）；表格是空的"},
      {"a folder named after the terminal",
       {terminal_folder, Outcome::kNone, 0, 0},
       "涨停板 - 表格文件 涨停原因.txt，最后保存于 " + morning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string title = BoardTitle(c.state, kAfternoon);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(title.find("通达信"), std::string::npos);
  }
}

TEST(BoardWords, AFailedFetchIsToldInTheTradersWordsFirst) {
  const std::string url = "https://pool.test:8443/api/pool/detail?pool_name=limit_up";
  struct Case {
    Status::Code code;
    const char* words;  // the line after the box's first
  } cases[] = {
      {Status::Code::kUnreachable,
       "在 pool.test:8443 "
       "连不上涨停池服务：那里没有服务在运行，或者找不到这台主机。看板需要一个涨停池服务，它的地址由设置 "
       "LIMITUP_POOL_HOST 指定（主机名或 主机名:端口）。"},
      {Status::Code::kUntrusted,
       "涨停池服务 pool.test:8443 的证书不受信任。私有的涨停池服务，请用设置 LIMITUP_CA_FILE "
       "指定信任的证书颁发机构文件（PEM）。"},
      {Status::Code::kTimedOut, "涨停池服务 pool.test:8443 没有及时回复（超时）。"},
      {Status::Code::kTooManyRedirects, "涨停池服务 pool.test:8443 的重定向超过了 10 次，没有到达涨停池。"},
      {Status::Code::kTooLarge, "回复超过了 8 MB 的上限，不可能是涨停池，传输已经停止。"},
      {Status::Code::kNetwork, "向涨停池服务 pool.test:8443 的请求失败：网络请求失败。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    ClickReport report;
    report.pool =
        PoolFailure{PoolFailure::Kind::kFetch, Status::Failure(c.code, "why", "fetch", url), 0, "pool.test:8443"};
    EXPECT_EQ(ClickReportText(report), std::string("这次没有下载到涨停池，表格和表格文件都没有改动。\n") + c.words +
                                           "\n技术原因：" + url + ": why");
  }
  ClickReport cancelled;  // the program is ending: nobody to tell
  cancelled.pool = PoolFailure{PoolFailure::Kind::kFetch, Status::Failure(Status::Code::kCancelled, "quitting"), 0, ""};
  EXPECT_EQ(ClickReportText(cancelled), "");
}

}  // namespace
