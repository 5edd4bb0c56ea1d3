#include "board/pool_reply.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/gbk_text.h"
#include "board/table_columns.h"
#include "platform/encoding.h"

// Built from the date's own fields, since each engine's toLocaleString has a
// form of its own (the long date under Windows, cut off in the column). A
// year of four digits, as every trading day has, is worked out from the
// local instant's milliseconds, truncated as setTime truncates them, by
// integer arithmetic (days to the civil date from 1 March of year 0), and
// written in one call from the fields' digits: the date's field getters and
// joining texts and numbers' texts are the dearest steps of a rendering. Any
// other year, or none, is written as the date's fields' texts.
const char kGetLocalTimeSource[] =
    "function getLocalTime(a) {\r\n"
    " var t = parseInt(a)*1000, d = new Date(t);\r\n"
    " if (isNaN(d.getTime())) return '';\r\n"
    " var l = t - d.getTimezoneOffset()*60000;\r\n"
    " l = l < 0 ? Math.ceil(l) : Math.floor(l);\r\n"
    " var z = Math.floor(l / 86400000), r = (l - z * 86400000) / 1000 | 0, e, o, w, q, u, y, m, n;\r\n"
    " z += 719468; e = Math.floor(z / 146097); o = z - e * 146097;\r\n"
    " w = (o - (o / 1460 | 0) + (o / 36524 | 0) - (o / 146096 | 0)) / 365 | 0;\r\n"
    " q = o - (365 * w + (w / 4 | 0) - (w / 100 | 0)); u = (5 * q + 2) / 153 | 0;\r\n"
    " n = q - ((153 * u + 2) / 5 | 0) + 1; m = u < 10 ? u + 3 : u - 9; y = w + e * 400 + (m <= 2 ? 1 : 0);\r\n"
    " var h = r / 3600 | 0, i = (r / 60 | 0) % 60, s = r % 60;\r\n"
    " if (y >= 1000 && y <= 9999) return String.fromCharCode(48 + (y / 1000 | 0), 48 + (y / 100 | 0) % 10,\r\n"
    "  48 + (y / 10 | 0) % 10, 48 + y % 10, 47, 48 + (m / 10 | 0), 48 + m % 10, 47, 48 + (n / 10 | 0), 48 + n % 10,\r\n"
    "  32, 48 + (h / 10 | 0), 48 + h % 10, 58, 48 + (i / 10 | 0), 48 + i % 10, 58, 48 + (s / 10 | 0), 48 + s % 10);\r\n"
    " d.setTime(t - d.getTimezoneOffset()*60000);\r\n"
    " y = d.getUTCFullYear(); m = d.getUTCMonth() + 1; n = d.getUTCDate();\r\n"
    " h = d.getUTCHours(); i = d.getUTCMinutes(); s = d.getUTCSeconds();\r\n"
    " return y + (m < 10 ? '/0' : '/') + m + (n < 10 ? '/0' : '/') + n + (h < 10 ? ' 0' : ' ') + h +\r\n"
    "  (i < 10 ? ':0' : ':') + i + (s < 10 ? ':0' : ':') + s\r\n"
    " }\r\n"
    "function getLocalTimes(list) {\r\n"
    " var a = list.split('\\n');\r\n"
    " for (var i = 0; i < a.length; i++) a[i] = getLocalTime(a[i]);\r\n"
    " return a.join('\\n')\r\n"
    " }\r\n ";

namespace {

// A UTF-8 byte-order mark is no character of the JSON text.
std::string_view WithoutByteOrderMark(std::string_view body) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (body.substr(0, kByteOrderMark.size()) == kByteOrderMark) body.remove_prefix(kByteOrderMark.size());
  return body;
}

}  // namespace

// One character GBK cannot hold (an emoji in a reason) must not lose the whole
// day's pool: it becomes "?", while malformed UTF-8 still fails.
Text PoolReplyText(std::string_view body) {
  return BytesToText(ConvertUtf8Replacing(WithoutByteOrderMark(body), "GBK", '?'));
}

std::u16string PoolReplyUtf16(std::string_view body, Status* conversion) {
  body = WithoutByteOrderMark(body);
  std::u16string utf16 = Utf8ToUtf16ThroughGbk(body);
  if (conversion) {
    // Every character of UTF-8 converts to at least one byte: nothing from
    // something is the conversion's failure. Only a reply that gives no text
    // can have failed, and its GBK bytes tell whether it did: one that starts
    // with a zero byte converts, to bytes that hold no text.
    const bool failed = utf16.empty() && !body.empty() && ConvertUtf8Replacing(body, "GBK", '?').empty();
    *conversion = failed ? Status::Failure(Status::Code::kBadData, "the reply could not be converted from UTF-8 to GBK")
                         : Status::Ok();
  }
  return utf16;
}

namespace {

// A script's ToInt32 of a number that the renderings keep well within range.
double ToInt32(double v) { return static_cast<double>(static_cast<int32_t>(std::trunc(v))); }

// The instants a date holds, in milliseconds either side of 1970.
constexpr double kMaxDateMs = 8.64e15;
// Digits of whole seconds read here: beyond them no date holds the instant.
constexpr size_t kMaxSecondsDigits = 13;

}  // namespace

std::optional<Text> LocalTimeText(const Text& seconds, const ScriptTimeZone& zone) {
  // parseInt finds no number in a text that starts with a printable
  // character other than a sign or a digit: no date, no text.
  const auto first = static_cast<unsigned char>(seconds.empty() ? 'x' : seconds[0]);
  if (first > ' ' && first < 0x7F && first != '+' && first != '-' && !(first >= '0' && first <= '9')) return Text();
  const size_t digits_at = first == '-' ? 1 : 0;
  const size_t digits = seconds.size() - digits_at;
  if (digits == 0 || digits > kMaxSecondsDigits || (seconds[digits_at] == '0' && digits > 1) ||
      (first == '-' && seconds[digits_at] == '0')) {
    return std::nullopt;
  }
  int64_t whole = 0;
  for (size_t i = digits_at; i < seconds.size(); ++i) {
    if (seconds[i] < '0' || seconds[i] > '9') return std::nullopt;
    whole = whole * 10 + (seconds[i] - '0');
  }
  // The script's own steps, on the same numbers.
  const double t = static_cast<double>(first == '-' ? -whole : whole) * 1000;
  if (std::fabs(t) > kMaxDateMs) return Text();
  const std::optional<double> offset = zone.OffsetMinutes(t);
  if (!offset) return std::nullopt;
  double l = t - *offset * 60000;
  l = l < 0 ? std::ceil(l) : std::floor(l);
  double z = std::floor(l / 86400000);
  const double r = ToInt32((l - z * 86400000) / 1000);
  z += 719468;
  const double e = std::floor(z / 146097), o = z - e * 146097;
  const double w = ToInt32((o - ToInt32(o / 1460) + ToInt32(o / 36524) - ToInt32(o / 146096)) / 365);
  const double q = o - (365 * w + ToInt32(w / 4) - ToInt32(w / 100)), u = ToInt32((5 * q + 2) / 153);
  const double n = q - ToInt32((153 * u + 2) / 5) + 1, m = u < 10 ? u + 3 : u - 9;
  const double y = w + e * 400 + (m <= 2 ? 1 : 0);
  if (!(y >= 1000 && y <= 9999)) return std::nullopt;
  const int year = static_cast<int>(y), month = static_cast<int>(m), day = static_cast<int>(n);
  const int second_of_day = static_cast<int>(r);
  const int hour = second_of_day / 3600, minute = second_of_day / 60 % 60, second = second_of_day % 60;
  // "yyyy/mm/dd hh:mm:ss", written in place.
  char text[] = "0000/00/00 00:00:00";
  auto two_digits = [&text](size_t at, int v) {
    text[at] = static_cast<char>('0' + v / 10);
    text[at + 1] = static_cast<char>('0' + v % 10);
  };
  two_digits(0, year / 100);
  two_digits(2, year % 100);
  two_digits(5, month);
  two_digits(8, day);
  two_digits(11, hour);
  two_digits(14, minute);
  two_digits(17, second);
  return Text(text, sizeof text - 1);
}

std::vector<Text> RenderLocalTimes(ScriptEngine& script_engine, const std::vector<Text>& seconds,
                                   bool functions_defined) {
  std::vector<Text> times(seconds.size());
  std::vector<bool> known(seconds.size(), false);
  if (functions_defined) {
    const ScriptTimeZone zone;
    for (size_t i = 0; i < seconds.size(); ++i) {
      if (std::optional<Text> text = LocalTimeText(seconds[i], zone)) {
        times[i] = std::move(*text);
        known[i] = true;
      }
    }
  }
  // Each distinct text left once, in one list, but for a text that holds the
  // list's separator: that one goes alone.
  std::unordered_map<Text, size_t> slot_of;
  std::vector<Text> distinct;
  Text list;
  for (size_t i = 0; i < seconds.size(); ++i) {
    const Text& text = seconds[i];
    if (known[i] || text.find('\n') != Text::npos || slot_of.count(text)) continue;
    if (!distinct.empty()) list += '\n';
    list += text;
    slot_of.emplace(text, distinct.size());
    distinct.push_back(text);
  }
  std::vector<Text> rendered;
  if (!distinct.empty()) {
    const Text joined = script_engine.Run("getLocalTimes", CallArg::Of(list));
    size_t start = 0;
    for (size_t i = 0; i < distinct.size() && start <= joined.size(); ++i) {
      size_t end = std::min(joined.find('\n', start), joined.size());
      rendered.push_back(joined.substr(start, end - start));
      start = end + 1;
    }
    // A rendering that is not one line per text (an engine without the list
    // function, or one whose times hold a line feed) is made one by one.
    if (rendered.size() != distinct.size() || start != joined.size() + 1) rendered.clear();
  }
  for (size_t i = 0; i < seconds.size(); ++i) {
    if (known[i]) continue;
    auto found = slot_of.find(seconds[i]);
    if (found != slot_of.end() && !rendered.empty()) {
      times[i] = rendered[found->second];
    } else {
      times[i] = script_engine.Run("getLocalTime", CallArg::Of(seconds[i]));
    }
  }
  return times;
}

std::vector<StockValues> ReadStocks(JsonDocument& document, int32_t count, ScriptEngine* script_engine,
                                    bool functions_defined) {
  std::vector<StockValues> stocks(static_cast<size_t>(std::max(count, 0)));
  std::vector<Text> seconds;
  seconds.reserve(2 * stocks.size());
  // What a stock's row shows, read from each element of the pool.
  static constexpr std::string_view kEnds[] = {
      ".stock_chi_name",
      ".symbol",
      ".surge_reason.stock_reason",
      ".first_limit_up",
      ".last_limit_up",
      ".limit_up_days",
      ".surge_reason.related_plates[0].plate_name",
  };
  for (size_t k = 0; k < stocks.size(); ++k) {
    StockValues& stock = stocks[k];
    std::vector<Text> read = document.GetTexts("data[" + std::to_string(k) + "]", kEnds);
    stock.name = std::move(read[0]);
    stock.code = std::move(read[1]);
    stock.reason = std::move(read[2]);
    seconds.push_back(std::move(read[3]));
    seconds.push_back(std::move(read[4]));
    stock.days = std::move(read[5]);
    stock.theme = std::move(read[6]);
    stock.code.resize(GbkCutLength(stock.code, 6));  // never half a character, whatever the reply holds
  }
  if (!script_engine) return stocks;
  std::vector<Text> times = RenderLocalTimes(*script_engine, seconds, functions_defined);
  for (size_t k = 0; k < stocks.size(); ++k) {
    stocks[k].first_time = std::move(times[2 * k]);
    stocks[k].last_time = std::move(times[2 * k + 1]);
  }

  return stocks;
}

void WriteStockRow(StockValues stock, int32_t row, GridModel& table) {
  table.InsertRow();
  table.SetCellData(row, kIndexColumn, kDataText, row);
  table.SetCellData(row, kCodeColumn, kDataText, std::move(stock.code));
  table.SetCellData(row, kDaysColumn, kDataText, std::move(stock.days));
  table.SetCellData(row, kNameColumn, kDataText, std::move(stock.name));
  table.SetCellData(row, kThemeColumn, kDataText, std::move(stock.theme));
  table.SetCellData(row, kFirstTimeColumn, kDataText, std::move(stock.first_time));
  table.SetCellData(row, kLastTimeColumn, kDataText, std::move(stock.last_time));
  table.SetCellData(row, kReasonColumn, kDataText, std::move(stock.reason));
}
