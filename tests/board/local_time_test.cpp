// The download's time rendering, getLocalTime and its list form, on the
// build's own script engine: one short form on both builds, to the second,
// in the user's time zone (the tests run with TZ=Asia/Shanghai).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board/pool_reply.h"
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
