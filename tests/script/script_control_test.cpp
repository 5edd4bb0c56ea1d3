// The project's own script-control component (over QJSEngine): what Reset
// clears, the languages and window handles it takes, truth values as text, the
// time-out that stops a runaway script, and dates rendered in the process's locale.
#include "platform/script_control.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLocale>

#include "platform/com.h"
#include "script/com_call.h"
#include "script/json_document.h"
#include "script/script_engine.h"

namespace {

TEST(ScriptEngine, ResetClearsTheGlobals) {
  ScriptEngine engine;
  engine.AddCode("var kept = 41");
  engine.Reset();
  EXPECT_EQ(engine.Eval("typeof kept"), "undefined");
}

TEST(ScriptEngine, OnlyJScriptAndAnyWindowNumber) {
  ScriptEngine engine;
  EXPECT_EQ(engine.Language(CallArg::OfInt(1)), "JScript");  // "vbs" is refused, the language stays
  EXPECT_EQ(engine.SitehWnd(CallArg::OfInt(1234)), 1234);
  EXPECT_EQ(engine.SitehWnd(), 1234);
  EXPECT_EQ(engine.Eval("1 > 0"), "True");
}

TEST(ScriptEngine, ARunawayScriptIsStoppedByTheTimeout) {
  ScriptEngine engine;
  EXPECT_GT(GetPropertyNumber(engine.GetEngine(), "Timeout"), 0);  // a new instance limits its scripts
  engine.Timeout(CallArg::OfInt(200));
  EXPECT_FALSE(engine.ExecuteStatement("for (;;) {}"));
  EXPECT_EQ(LastCallStatus(), -11);
  EXPECT_EQ(engine.Eval("6 * 7"), "42");  // the engine is usable afterwards
}

TEST(ScriptEngine, ARunawayScriptAmidABurstOfCallsIsStoppedByItsOwnLimit) {
  ScriptEngine engine;
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(engine.Eval("1 + 1"), "2");  // the watchdog stays on its short wake
  engine.Timeout(CallArg::OfInt(1500));  // later than that wake: armed without waking the watchdog
  QElapsedTimer timer;
  timer.start();
  EXPECT_FALSE(engine.ExecuteStatement("for (;;) {}"));
  EXPECT_EQ(LastCallStatus(), -11);
  EXPECT_GE(timer.elapsed(), 1400);
  EXPECT_LT(timer.elapsed(), 5000);  // well before the component's default limit
}

TEST(ScriptEngine, AResultIsTurnedIntoTextUnderTheTimeLimit) {
  ScriptEngine engine;
  engine.Timeout(CallArg::OfInt(300));
  engine.ExecuteStatement(
      "function give(kind) { return kind == 'loop' ? { toString: function () { for (;;) {} } } :"
      " { toString: function () { throw new Error('no text') } } }");
  engine.ExecuteStatement(
      "Object.defineProperty(this, 'endless', { get: function () { for (;;) {} } });"
      "Object.defineProperty(this, 'throwing', { get: function () { throw 1 } })");
  struct Case {
    const char* name;
    std::function<Text()> call;
  } cases[] = {
      {"Eval of an object whose toString never ends",
       [&] { return engine.Eval("({toString: function(){for(;;){}}})"); }},
      {"Eval of an object whose toString throws", [&] { return engine.Eval("({toString: function(){ throw 7 }})"); }},
      {"Run giving an object whose toString never ends", [&] { return engine.Run("give", CallArg::Of("loop")); }},
      {"Run giving an object whose toString throws", [&] { return engine.Run("give", CallArg::Of("throw")); }},
      {"Run of a name whose getter never ends", [&] { return engine.Run("endless"); }},
      {"Run of a name whose getter throws", [&] { return engine.Run("throwing"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), "");
    EXPECT_EQ(LastCallStatus(), -11);
    EXPECT_EQ(engine.Eval("'usable'"), "usable");
  }
  EXPECT_EQ(engine.Eval("({toString: function(){ return 'fine' }})"), "fine");
  EXPECT_EQ(engine.Eval("[1, [2, 3]]"), "1,2,3");
  // A statement's value is not wanted, so its toString never runs.
  EXPECT_TRUE(engine.ExecuteStatement("var o = {toString: function(){ throw 1 }}; o"));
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

TEST(ScriptEngine, TheTimeZoneOffsetFollowsTheZoneOfEachCall) {
  struct Case {
    const char* zone;
    const char* instant;  // milliseconds since 1970 UTC
    const char* offset;   // minutes, as getTimezoneOffset gives them
  } cases[] = {
      {"Asia/Shanghai", "1797816300000", "-480"},
      {"America/New_York", "1797816300000", "300"},  // winter
      {"America/New_York", "1783000000000", "240"},  // summer
      {"Asia/Kolkata", "0", "-330"},
      {"UTC", "-1000", "0"},
  };
  ScriptEngine engine;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zone << " " << c.instant);
    qputenv("TZ", c.zone);
    EXPECT_EQ(engine.Eval(Text("new Date(") + c.instant + ").getTimezoneOffset()"), c.offset);
  }
  EXPECT_EQ(engine.Eval("new Date(NaN).getTimezoneOffset()"), "NaN");
  qputenv("TZ", "Asia/Shanghai");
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
