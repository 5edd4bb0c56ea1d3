/*
 * Maps each kind of failure to a short Chinese phrase; FileFailureReason puts that phrase before
 * the system's own words, so the trader reads the plain reason first.
 */
#include "board/failure_words.h"

std::string TraderReason(const Status& status) {
  switch (status.code()) {
    case Status::Code::kOk:
      return {};
    case Status::Code::kNotFound:
      return "文件或文件夹不存在";
    case Status::Code::kNotAFile:
      return "这个路径不是普通文件（是文件夹或设备）";
    case Status::Code::kPermissionDenied:
      return "没有权限写入（文件夹不允许写，或文件是只读的）";
    case Status::Code::kBusy:
      return "文件正被另一个程序占用";
    case Status::Code::kNoSpace:
      return "磁盘已满";
    case Status::Code::kReadOnly:
      return "磁盘或文件系统是只读的";
    case Status::Code::kBadData:
      return "内容不对";
    case Status::Code::kTooLarge:
      // Fetches and files share this code, so the operation decides: only "fetch" speaks of the 8
      // MB limit.
      return status.operation() == "fetch" ? "回复超过了 8 MB 的上限，传输已经停止" : "超出了程序能处理的大小";
    case Status::Code::kNetwork:
      return "网络请求失败";
    case Status::Code::kUnreachable:
      return "连不上服务器";
    case Status::Code::kUntrusted:
      return "服务器的证书不受信任";
    case Status::Code::kTimedOut:
      return "等待回复超时";
    case Status::Code::kTooManyRedirects:
      return "重定向太多（超过 10 次）";
    case Status::Code::kCancelled:
      return "程序正在退出";
    case Status::Code::kOther:
      // Leaves the switch for the general phrase below, which also serves a value that no case
      // names.
      break;
  }
  return "出了错";
}

std::string FileFailureReason(const Status& status) {
  // Meant for failures only: a success would leave the reason blank, as TraderReason returns an
  // empty text for kOk.
  return "原因：" + TraderReason(status) + "（" + status.reason() + "）";
}
