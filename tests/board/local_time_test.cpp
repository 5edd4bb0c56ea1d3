// The download's time rendering, getLocalTime and its list form, on the
// build's own script engine: one short form on both builds, to the second,
// in the user's time zone (the tests run with TZ=Asia/Shanghai).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "board/pool_reply.h"
#include "platform/script_time_zone.h"
#include "script/script_engine.h"

namespace {

class LocalTime : public testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    if (!tz || std::string(tz) != "Asia/Shanghai") GTEST_SKIP() << "needs TZ=Asia/Shanghai, as CTest sets it";
    ASSERT_TRUE(engine_.ExecuteStatement(kGetLocalTimeSource));
  }
  ScriptEngine engine_;
};

struct Case {
  const char* seconds;
  const char* rendered;
};

// China Standard Time, UTC+8 without daylight saving since 1992.
const Case kCases[] = {
    {"1797816300", "2026/12/21 09:25:00"},     // an opening-auction seal
    {"1797820272", "2026/12/21 10:31:12"},     //
    {"1699971200", "2023/11/14 22:13:20"},     //
    {"0", "1970/01/01 08:00:00"},              // single digits get their zero
    {"-1", "1970/01/01 07:59:59"},             //
    {"1699971200.9", "2023/11/14 22:13:20"},   // parseInt reads the whole seconds
    {" 1699971200 s", "2023/11/14 22:13:20"},  // and leading blanks, and stops at the first non-digit
    {"1e9", "1970/01/01 08:00:01"},            // "1e9" is 1 to parseInt
    {"4102444800", "2100/01/01 08:00:00"},     //
    {"253402271999", "9999/12/31 23:59:59"},   // the last second of a four-digit year
    {"253402300800", "10000/01/01 08:00:00"},  // a year of five digits, written whole
    {"", ""},                                  // no number: no instant, an empty cell
    {"abc", ""},                               //
    {"99999999999999999", ""},                 // beyond the instants a date can hold
};

TEST_F(LocalTime, OneShortFormToTheSecondOnEveryEngine) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(engine_.Run("getLocalTime", CallArg::Of(c.seconds)), c.rendered);
    EXPECT_EQ(engine_.GetError(), "");
  }
}

// The plain form every rendering must equal: the date's fields, each
// written as its text.
const char kFieldByFieldSource[] =
    "function fieldByFieldTime(a) {\r\n"
    " var t = parseInt(a)*1000, d = new Date(t);\r\n"
    " if (isNaN(d.getTime())) return '';\r\n"
    " d.setTime(t - d.getTimezoneOffset()*60000);\r\n"
    " var y = d.getUTCFullYear(), m = d.getUTCMonth() + 1, n = d.getUTCDate(),\r\n"
    "  h = d.getUTCHours(), i = d.getUTCMinutes(), s = d.getUTCSeconds();\r\n"
    " return y + (m < 10 ? '/0' : '/') + m + (n < 10 ? '/0' : '/') + n + (h < 10 ? ' 0' : ' ') + h +\r\n"
    "  (i < 10 ? ':0' : ':') + i + (s < 10 ? ':0' : ':') + s\r\n"
    " }\r\n";

// Instants over all the years a date holds, over the years of four digits,
// and over this century and the last, some with fractions of a second: the
// first whose rendering differs from the plain form's, or nothing.
const char kFirstDifference[] =
    "(function () { var seed = 20270102, k, v, a, b;"
    " function next() { seed = seed * 16807 % 2147483647; return seed / 2147483647; }"
    " for (k = 0; k < 20000; k++) {"
    "  if (k % 4 == 0) v = Math.floor((next() * 2 - 1) * 8.64e12);"
    "  else if (k % 4 == 1) v = Math.floor(-30610224000 + next() * 284012524800);"
    "  else if (k % 4 == 2) v = Math.floor(-2.2e9 + next() * 6e9);"
    "  else v = (next() * 4e9 - 1e9).toFixed(3);"
    "  a = getLocalTime(String(v)); b = fieldByFieldTime(String(v));"
    "  if (a !== b) return v + ': ' + a + ' instead of ' + b; }"
    " return ''; })()";

TEST_F(LocalTime, EqualsTheDatesFieldsWrittenOneByOne) {
  ASSERT_TRUE(engine_.ExecuteStatement(kFieldByFieldSource));
  EXPECT_EQ(engine_.Eval(kFirstDifference), "");
  EXPECT_EQ(engine_.GetError(), "");
}

TEST_F(LocalTime, TheListGivesWhatTheCallsOneByOneGive) {
  std::vector<Text> seconds;
  for (const Case& c : kCases) seconds.push_back(c.seconds);
  // Repeated texts, and texts holding the list's separator.
  seconds.insert(seconds.end(), {"1797816300", "", "1797816300\n", "\n", "1\n2", "1797816300"});
  std::vector<Text> one_by_one;
  for (const Text& s : seconds) one_by_one.push_back(engine_.Run("getLocalTime", CallArg::Of(s)));
  EXPECT_EQ(RenderLocalTimes(engine_, seconds), one_by_one);
  EXPECT_EQ(RenderLocalTimes(engine_, {}), std::vector<Text>());
}

TEST(LocalTimeWithoutAnEngine, RendersNothing) {
  ScriptEngine engine("No.Such.Component");
  engine.ExecuteStatement(kGetLocalTimeSource);
  EXPECT_EQ(RenderLocalTimes(engine, {"1797816300", "0"}), std::vector<Text>({"", ""}));
}

}  // namespace

// The times worked out without the engine against the engine's own
// renderings, in whatever time zone TZ names (CTest runs this in zones with
// and without daylight saving).
class LocalTimeWithoutTheEngine : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(engine_.ExecuteStatement(kGetLocalTimeSource)); }
  ScriptEngine engine_;
};

// Texts of every kind a reply may hold: numbers of every form, texts, blanks
// (the ideographic space among them), signs, zeros, and instants at the ends
// of what a date holds.
const char* const kTexts[] = {
    "",
    "0",
    "-0",
    "00",
    "0123",
    "-0123",
    "+1797816300",
    "-",
    "+",
    " 1797816300",
    "\t1797816300",
    "\xA1\xA1"
    "1797816300",
    "1797816300 ",
    "1797816300.5",
    "1797816300e3",
    "1e9",
    "0x10",
    "0X1F",
    "abc",
    "Infinity",
    "NaN",
    "null",
    "true",
    ".5",
    "\xA3\xB1\xA3\xB2",
    "\xD5\xC7",
    "1797816300",
    "-1",
    "1",
    "-30610224000",
    "-30610224001",
    "253402300799",
    "253402300800",
    "8640000000000",
    "8640000000001",
    "-8640000000000",
    "-8640000000001",
    "9999999999999",
    "99999999999999",
    "-9999999999999",
    "\x7F"
    "1",
    "\x1F"
    "1",
    "\x0B"
    "1",
    "[1]",
    "'1'",
};

// Instants over the years a date holds, over four-digit years, around 1970,
// over this century, and each second around the daylight-saving changes of
// New York and London in 2026 and 1975 and their first years of standard
// time: the texts of their whole seconds.
std::vector<Text> Instants() {
  std::vector<Text> out;
  uint64_t seed = 20270102;
  auto next = [&seed] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  for (int k = 0; k < 4000; ++k) {
    double v = 0;
    switch (k % 4) {
      case 0:
        v = (next() * 2 - 1) * 8.64e12;
        break;
      case 1:
        v = -30610224000 + next() * 284012524800;
        break;
      case 2:
        v = -2.2e9 + next() * 6e9;
        break;
      default:
        v = 1.7e9 + next() * 1e8;
        break;
    }
    out.push_back(std::to_string(static_cast<int64_t>(std::floor(v))));
  }
  const int64_t changes[] = {1772953200,  1793512800, 1774746000, 1792890000,  // 2026: New York, London
                             162370800,   183535200,  164595600,  182739600,   // 1975
                             -2717650800, -1691881200};                        // 1883 New York, 1916 London
  for (int64_t change : changes) {
    for (int64_t s = change - 7200; s <= change + 7200; s += 599) out.push_back(std::to_string(s));
    for (int64_t s = change - 2; s <= change + 2; ++s) out.push_back(std::to_string(s));
  }
  return out;
}

TEST_F(LocalTimeWithoutTheEngine, GivesWhatTheEngineGives) {
  std::vector<Text> seconds(std::begin(kTexts), std::end(kTexts));
  const std::vector<Text> instants = Instants();
  seconds.insert(seconds.end(), instants.begin(), instants.end());
  const std::vector<Text> by_engine = RenderLocalTimes(engine_, seconds);
  const std::vector<Text> here = RenderLocalTimes(engine_, seconds, true);
  ASSERT_EQ(here.size(), seconds.size());
  const ScriptTimeZone zone;
  size_t worked_out_here = 0;
  for (size_t i = 0; i < seconds.size(); ++i) {
    SCOPED_TRACE(seconds[i]);
    EXPECT_EQ(here[i], by_engine[i]);
    if (LocalTimeText(seconds[i], zone)) ++worked_out_here;
  }
  // The texts of the table one by one, as the download's first calls made them.
  for (const char* text : kTexts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(RenderLocalTimes(engine_, {text}, true),
              std::vector<Text>{engine_.Run("getLocalTime", CallArg::Of(text))});
  }
  // Most instants are worked out here where the zone is known here.
  if (zone.OffsetMinutes(0)) {
    EXPECT_GT(worked_out_here, instants.size() * 3 / 4);
  }
}

TEST_F(LocalTimeWithoutTheEngine, AnEngineWithoutTheFunctionsRendersNothing) {
  ScriptEngine engine("No.Such.Component");
  EXPECT_FALSE(engine.ExecuteStatement(kGetLocalTimeSource));
  EXPECT_EQ(RenderLocalTimes(engine, {"1797816300", "0"}), std::vector<Text>({"", ""}));
}
