// The project's own script-control component (over QJSEngine): the time-out
// that stops a runaway script, and dates rendered in the process's locale.
#include "platform/script_control.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "platform/com.h"
#include "script/com_call.h"
#include "script/json_document.h"
#include "script/script_engine.h"

namespace {

TEST(ScriptEngine, ARunawayScriptIsStoppedByTheTimeout) {
  ScriptEngine engine;
  engine.Timeout(CallArg::OfInt(200));
  EXPECT_FALSE(engine.ExecuteStatement("for (;;) {}"));
  EXPECT_EQ(LastCallStatus(), -11);
  EXPECT_EQ(engine.Eval("6 * 7"), "42");  // the engine is usable afterwards
  EXPECT_EQ(com::kDefaultScriptTimeoutMs, 10000);
}

TEST(JsonDocument, AScriptThatNeverEndsIsStoppedByTheTimeout) {
  JsonDocument d;
  d.Parse("{\"a\":1}");
  ASSERT_TRUE(PutProperty(d.GetEngine(), "Timeout", CallArg::OfInt(200)));
  EXPECT_FALSE(d.SetExpression("b", "(function () { for (;;) {} })()"));
  EXPECT_EQ(LastCallStatus(), -11);
  EXPECT_EQ(d.TypeOf("b"), 0);
  EXPECT_EQ(d.GetText("a"), "1");  // the document keeps what it held
}

TEST(ScriptEngine, LocalTimeIsRenderedToTheSecond) {
  const char* source = "function getLocalTime(a) {\r\n return new Date(parseInt(a)*1000).toLocaleString()\r\n }\r\n ";
  struct Case {
    const char* locale;
    const char* expected;
  } cases[] = {{"zh_CN", "2023/11/14 22:13:20"}, {"C", "14 Nov 2023 22:13:20"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    qputenv("TZ", "Asia/Shanghai");
    qputenv("LC_ALL", c.locale);
    QLocale::setDefault(QLocale(c.locale));
    ScriptEngine engine;
    ASSERT_TRUE(engine.ExecuteStatement(source));
    EXPECT_EQ(engine.Run("getLocalTime", CallArg::Of("1699971200")), c.expected);
    EXPECT_EQ(engine.Run("getLocalTime", CallArg::Of("")), "Invalid Date");
  }
  qunsetenv("LC_ALL");
}

}  // namespace
