/*
 * Turns the failures of one click, or of one edit, into words for the trader. ClickReportText
 * joins the parts that apply, in the order pool, dated copy, saves, and leaves the text empty when
 * there are none. TellClickReport first writes a line to stderr for each part, then shows that
 * text in a single box. The box gives Chinese words first and the technical reason after them.
 */
#include "board/click_report.h"

#include <cstdio>

#include "board/failure_words.h"
#include "platform/encoding.h"

namespace {

// ", HTTP 状态 404" for an answer other than a plain 200.
std::string StatusWords(int http_status) {
  // 0 means that no reply came, so there is no status to show.
  if (http_status == 0 || http_status == 200) return {};
  return "（HTTP 状态 " + std::to_string(http_status) + "）";
}

// The trader's words for a download that yielded no pool.
std::string PoolFailureWords(const PoolFailure& failure) {
  const std::string& host = failure.host;
  switch (failure.kind) {
    case PoolFailure::Kind::kFetch:
      // Codes with advice or limits of their own get a full sentence; the others fall to the
      // default, which wraps TraderReason's phrase.
      switch (failure.status.code()) {
        case Status::Code::kUnreachable:
          return "在 " + host +
                 " 连不上涨停池服务：那里没有服务在运行，或者找不到这台主机。看板需要一个涨停池服务，"
                 "它的地址由设置 LIMITUP_POOL_HOST 指定（主机名或 主机名:端口）。";
        case Status::Code::kUntrusted:
          return "涨停池服务 " + host +
                 " 的证书不受信任。私有的涨停池服务，请用设置 LIMITUP_CA_FILE 指定信任的证书颁发机构文件（PEM）。";
        case Status::Code::kTimedOut:
          return "涨停池服务 " + host + " 没有及时回复（超时）。";
        case Status::Code::kTooManyRedirects:
          return "涨停池服务 " + host + " 的重定向超过了 10 次，没有到达涨停池。";
        case Status::Code::kTooLarge:
          return "回复超过了 8 MB 的上限，不可能是涨停池，传输已经停止。";
        case Status::Code::kBadData:
          return "涨停池服务 " + host + " 的回复不合 HTTP 的格式（头部过长或者残缺），不是涨停池。";
        default:
          return "向涨停池服务 " + host + " 的请求失败：" + TraderReason(failure.status) + "。";
      }
    case PoolFailure::Kind::kEmptyBody:
      return "涨停池服务 " + host + " 的回复是空的" + StatusWords(failure.http_status) + "。";
    case PoolFailure::Kind::kNotUtf8:
      return "涨停池服务 " + host + " 的回复不是 UTF-8 文本" + StatusWords(failure.http_status) + "，不是涨停池。";
    case PoolFailure::Kind::kNotJson:
      // StatusWords doubles as the test for an unusual status: a 404 page is reported by its
      // status, while a 200 with the same body is reported as not being JSON.
      if (!StatusWords(failure.http_status).empty()) {
        return "涨停池服务 " + host + " 回复了 HTTP 状态 " + std::to_string(failure.http_status) +
               "，回复的内容不是涨停池。";
      }
      return "涨停池服务 " + host + " 的回复不是 JSON，不是涨停池。";
    case PoolFailure::Kind::kTooMany:
      return "涨停池服务 " + host + " 的回复里的数据太多（超过看板能读的上限），不是涨停池。";
    case PoolFailure::Kind::kNoData:
      return "涨停池服务 " + host + " 的回复里没有 \"data\" 数组" + StatusWords(failure.http_status) + "，不是涨停池。";
    case PoolFailure::Kind::kNoReader:
      return "涨停池服务 " + host + " 回复了，但是看板读不了回复：脚本组件（MSScriptControl.ScriptControl）无法创建。";
  }
  return {};
}

std::string PoolFailureText(const PoolFailure& failure) {
  // The promise that nothing changed rests on DownloadPool, which sets report.pool only on the
  // path that returns before it touches the table or queues a save.
  return "这次没有下载到涨停池，表格和表格文件都没有改动。\n" + PoolFailureWords(failure) + "\n技术原因：" +
         failure.status.ToString();
}

std::string CopyFailureText(const Status& copy) {
  return "表格文件原来的内容没有留下备份：\n" + copy.subject() + "\n" + FileFailureReason(copy);
}

// One entry can stand for several saves, so the counts are summed: entries of 3 and 2 saves give
// 5, not 2.
int FailedSaves(const SaveReport& saves) {
  int failed = 0;
  for (const FailedSave& failure : saves.failures) failed += failure.saves;
  return failed;
}

std::string SaveFailureText(const SaveReport& saves) {
  // front() needs at least one failure, so callers must test the report's saves before coming
  // here. Only the first failure is spelled out; the rest are just counted.
  const Status& first = saves.failures.front().status;
  std::string text = "表格没有保存到文件：\n" + first.subject() + "\n" + FileFailureReason(first);
  const int failed = FailedSaves(saves);
  if (failed > 1) text += "\n（这次点击有 " + std::to_string(failed) + " 次保存失败）";
  return text;
}

}  // namespace

std::string ClickReportText(const ClickReport& report) {
  std::string text;
  // The blank line goes before every part but the first, so a lone failure has no stray space
  // around it.
  auto add = [&text](const std::string& part) { text += (text.empty() ? "" : "\n\n") + part; };
  // A fetch given up because the program is ending has nobody left to tell.
  if (report.pool && report.pool->status.code() != Status::Code::kCancelled) add(PoolFailureText(*report.pool));
  if (!report.copy.ok()) add(CopyFailureText(report.copy));
  if (!report.saves) add(SaveFailureText(report.saves));
  return text;
}

void TellClickReport(const ClickReport& report, const BoardServices& services) {
  // A cancelled fetch still gets its line here, though ClickReportText leaves it out of the box.
  if (report.pool) {
    std::fprintf(stderr, "limitup-board: the pool download failed: %s\n", report.pool->status.reason().c_str());
  }
  if (!report.copy.ok()) {
    std::fprintf(stderr, "limitup-board: the table file's dated copy could not be kept: %s\n",
                 report.copy.ToString().c_str());
  }
  if (!report.saves) {
    // The same failure that SaveFailureText describes, so stderr and the box agree.
    const Status& first = report.saves.failures.front().status;
    std::fprintf(stderr, "limitup-board: the table file could not be saved (%d of the click's saves failed): %s: %s\n",
                 FailedSaves(report.saves), first.subject().c_str(), first.reason().c_str());
  }
  const std::string text = ClickReportText(report);
  // The texts are built in UTF-8 and converted to GBK only here. A click whose sole failure is a
  // cancelled fetch ends without a box.
  if (!text.empty()) services.show_message_box(Utf8ToGbk(text), Gbk("信息："), MessageBoxIcon::kNone);
}
