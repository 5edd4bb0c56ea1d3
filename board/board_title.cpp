/*
 * Builds the window's title from two independent parts: the latest download event and what the
 * table shows. BoardTitle picks at most one event, gets the table's words from Shown, and joins
 * the two. Both format their times with When, against the one `now` that the caller passes in.
 */
#include "board/board_title.h"

#include <cstdio>

#include "board/table_file_name.h"
#include "platform/encoding.h"
#include "platform/local_time.h"

namespace {

constexpr char kProgramName[] = "涨停板";
constexpr char kTerminalName[] = "通达信";

// "09:31:02", or "2026/12/20 09:31:02" for another day than `now`'s.
std::string When(int64_t at, int64_t now) {
  const LocalDateTime t = ToLocalTime(at);
  // The dated form takes 19 characters with a four-digit year, and snprintf would cut a longer
  // text, not overrun the buffer.
  char text[48];
  if (t.SameDay(ToLocalTime(now))) {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  } else {
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
  }
  return text;
}

std::string Shown(const TableOrigin& shown, int64_t now) {
  switch (shown.kind) {
    case TableOrigin::Kind::kNothing:
      return {};
    case TableOrigin::Kind::kDownload:
      return std::to_string(shown.stocks) + " 只涨停股，" + When(shown.at, now) + " 下载";
    case TableOrigin::Kind::kFile: {
      // Converted before the search, as kTerminalName is UTF-8 and the path is GBK.
      std::string file = GbkToUtf8(shown.file);
      // A folder named after the terminal must not put its name in the title.
      if (file.find(kTerminalName) != std::string::npos) file = kTableFileName;
      return "表格文件 " + file + "，最后保存于 " + When(shown.at, now);
    }
  }
  return {};
}

}  // namespace

std::string BoardTitle(const BoardTitleState& state, int64_t now) {
  std::string title = kProgramName;
  std::string event;
  // Waiting comes first, because the outcome of an earlier download stays in the state until the
  // new one ends.
  if (state.downloads_waiting > 0) {
    event = "正在下载涨停池…";
  } else if (state.last_outcome == BoardTitleState::Outcome::kFailed) {
    event = "下载失败（" + When(state.last_outcome_at, now) + "）";
  } else if (state.last_outcome == BoardTitleState::Outcome::kEmptyPool) {
    event = "涨停池是空的（" + When(state.last_outcome_at, now) + " 下载）";
  }
  const std::string shown = Shown(state.shown, now);
  // Only an event makes an empty table worth words: a failure today at 09:31:02 gives "涨停板 -
  // 下载失败（09:31:02）；表格是空的", no event just "涨停板".
  if (event.empty()) return shown.empty() ? title : title + " - " + shown;
  return title + " - " + event + (shown.empty() ? "；表格是空的" : "；表格：" + shown);
}
