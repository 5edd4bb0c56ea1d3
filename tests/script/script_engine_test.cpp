#include "script/script_engine.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLocale>

#include "platform/com.h"
#include "platform/encoding.h"
#include "platform/script_control.h"
#include "script/json_document.h"
#include "tests/script/comma_decimal_locale.h"

namespace {

TEST(ScriptEngine, DefinesAndCallsFunctions) {
  ScriptEngine engine;
  EXPECT_EQ(engine.Language(), "JScript");
  EXPECT_TRUE(engine.ExecuteStatement("function add(a, b) { return Number(a) + Number(b) }"));
  EXPECT_EQ(engine.Run("add", CallArg::Of("2"), CallArg::Of("3")), "5");
  EXPECT_EQ(engine.Eval("add(0.1, 0.2) > 0.3"), "True");
  EXPECT_EQ(engine.Eval(Gbk("'涨停' + 1")), Gbk("涨停1"));
  engine.AddCode("var kept = 41");
  EXPECT_EQ(engine.Eval("kept + 1"), "42");
  engine.Reset();
  EXPECT_EQ(engine.Eval("typeof kept"), "undefined");
}

TEST(ScriptEngine, RunPassesTheLeadingGivenArguments) {
  ScriptEngine engine;
  engine.ExecuteStatement("function count() { return arguments.length + ':' + Array.prototype.join.call(arguments) }");
  EXPECT_EQ(engine.Run("count"), "0:");
  EXPECT_EQ(engine.Run("count", CallArg::Of("a"), CallArg::Omitted(), CallArg::Of("c")), "1:a");
  EXPECT_EQ(engine.Run("count", CallArg::Of("1"), CallArg::Of("2"), CallArg::Of("3"), CallArg::Of("4"),
                       CallArg::Of("5"), CallArg::Of("6")),
            "6:1,2,3,4,5,6");
}

TEST(ScriptEngine, Properties) {
  ScriptEngine engine;
  EXPECT_EQ(engine.Language(CallArg::OfInt(7)), "JScript");  // writes nothing
  EXPECT_EQ(engine.Language(CallArg::OfInt(1)), "JScript");  // "vbs" is refused, the language stays
  EXPECT_EQ(engine.Timeout(CallArg::OfInt(5000)), 5000);
  EXPECT_EQ(engine.Timeout(), -1);  // omitted writes -1
  EXPECT_EQ(engine.State(CallArg::OfInt(1)), 1);
  EXPECT_EQ(engine.State(), 1);
  EXPECT_TRUE(engine.AllowUI());
  EXPECT_FALSE(engine.AllowUI(CallArg::OfBool(false)));
  EXPECT_FALSE(engine.AllowUI());
  EXPECT_EQ(engine.SitehWnd(CallArg::OfInt(1234)), 1234);
  EXPECT_EQ(engine.SitehWnd(), 1234);
}

TEST(ScriptEngine, ErrorsGiveEmptyResultsAndAStatus) {
  ScriptEngine engine;
  struct Case {
    const char* name;
    std::function<bool()> fails;
  } cases[] = {
      {"statement that does not compile", [&] { return !engine.ExecuteStatement("function ("); }},
      {"error raised while running", [&] { return engine.Eval("null.x").empty(); }},
      {"thrown value", [&] { return engine.Eval("throw 1").empty(); }},
      {"unknown procedure", [&] { return engine.Run("noSuchFunction").empty(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.fails());
    EXPECT_EQ(LastCallStatus(), -11);
    EXPECT_EQ(engine.GetError(), Gbk("发现异常"));
    EXPECT_EQ(engine.Eval("1"), "1");
    EXPECT_EQ(engine.GetError(), "");  // a success replaces the failure
  }
  EXPECT_EQ(engine.Eval("new Error('not thrown') instanceof Error"), "True");
}

TEST(ScriptEngine, TheLastStatusIsSharedByEveryObjectOfTheThread) {
  ScriptEngine engine;
  engine.ExecuteStatement("syntax error here");
  EXPECT_NE(engine.GetError(), "");
  JsonDocument document;
  document.GetText("x");
  EXPECT_EQ(engine.GetError(), Gbk("发现异常"));  // missing member: toString of undefined fails
  document.Parse("{\"x\":1}");
  EXPECT_EQ(engine.GetError(), "");
}

TEST(ScriptEngine, WithoutTheComponentEveryOperationReportsAnEmptyObject) {
  com::UnregisterClass("ScriptControl");
  {
    ScriptEngine engine;
    com::RegisterScriptControl();
    EXPECT_FALSE(engine.ExecuteStatement("var a = 1"));
    EXPECT_EQ(engine.GetError(), Gbk("对象为空"));
    EXPECT_EQ(engine.Run("getLocalTime", CallArg::Of("1")), "");
    EXPECT_EQ(engine.Language(), "");
    EXPECT_EQ(engine.Timeout(CallArg::OfInt(3)), 0);
    EXPECT_FALSE(engine.AllowUI());
    EXPECT_TRUE(engine.GetEngine().IsEmpty());
    EXPECT_EQ(engine.GetError(), Gbk("对象为空"));
  }
  com::RegisterScriptControl();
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

TEST(ScriptEngine, EveryCopyPathSharesTheInstanceAndBalancesCom) {
  static_assert(!std::is_copy_assignable_v<ScriptEngine> && !std::is_move_assignable_v<ScriptEngine>);
  int before = com::CoInitializeCount();
  {
    ScriptEngine engine;
    engine.ExecuteStatement("var shared = 'yes'");
    std::unique_ptr<ScriptEngine> copy = engine.Copy();
    ScriptEngine copied = engine;
    ScriptEngine moved = std::move(copied);
    auto by_value = [](ScriptEngine e) { return e.Eval("shared"); };
    EXPECT_EQ(by_value(engine), "yes");
    for (const ScriptEngine* e : {copy.get(), &copied, &moved}) {
      EXPECT_EQ(e->GetEngine().get(), engine.GetEngine().get());
    }
    EXPECT_EQ(moved.Eval("shared"), "yes");
    EXPECT_EQ(com::CoInitializeCount(), before + 4);
  }
  EXPECT_EQ(com::CoInitializeCount(), before);
}

using ScriptEngineUnderACommaLocale = CommaDecimalLocale;

TEST_F(ScriptEngineUnderACommaLocale, NumbersComeBackWithADecimalPoint) {
  ScriptEngine engine;
  EXPECT_EQ(engine.Eval("1.5"), "1.5");
  EXPECT_EQ(engine.Eval("-1 / 3"), "-0.333333333333333");
  EXPECT_EQ(engine.Eval("2e-7"), "2e-07");
  EXPECT_TRUE(engine.ExecuteStatement("function half(a) { return Number(a) / 2 }"));
  EXPECT_EQ(engine.Run("half", CallArg::Of("3")), "1.5");
  EXPECT_EQ(engine.Run("half", CallArg::OfNumber(0.5)), "0.25");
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
