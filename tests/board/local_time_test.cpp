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
