/*
 * Drives a script engine through its public calls and checks both the returned text and the status
 * each call leaves behind. Failures do not throw: a call gives back an empty or false value, and
 * LastCallStatus or GetError then tells what happened. That status belongs to the thread and the
 * next call replaces it, so it has to be read before anything else runs. The class factory
 * registration is likewise shared by the process, so the test that swaps it puts the real
 * component back.
 */
#include "script/script_engine.h"

#include <gtest/gtest.h>

#include "platform/com.h"
#include "platform/encoding.h"
#include "script/json_document.h"
#include "script/strict_json_reader.h"

namespace {

TEST(ScriptEngine, DefinesAndCallsFunctions) {
  ScriptEngine engine;
  EXPECT_EQ(engine.Language(), "JScript");
  EXPECT_TRUE(engine.ExecuteStatement("function add(a, b) { return Number(a) + Number(b) }"));
  EXPECT_EQ(engine.Run("add", CallArg::Of("2"), CallArg::Of("3")), "5");
  // 0.1 + 0.2 gives 0.30000000000000004 in doubles, hence greater than 0.3. String() makes the
  // script itself write the truth value, as "true"; a bare boolean result would come back as
  // "True".
  EXPECT_EQ(engine.Eval("String(add(0.1, 0.2) > 0.3)"), "true");
  EXPECT_EQ(engine.Eval(Gbk("'涨停' + 1")), Gbk("涨停1"));
  engine.AddCode("var kept = 41");
  EXPECT_EQ(engine.Eval("kept + 1"), "42");
}

TEST(ScriptEngine, RunPassesTheLeadingGivenArguments) {
  ScriptEngine engine;
  engine.ExecuteStatement("function count() { return arguments.length + ':' + Array.prototype.join.call(arguments) }");
  EXPECT_EQ(engine.Run("count"), "0:");
  // The first omitted argument ends the list: "c" is dropped although it was given, so the script
  // sees one argument and the result is "1:a".
  EXPECT_EQ(engine.Run("count", CallArg::Of("a"), CallArg::Omitted(), CallArg::Of("c")), "1:a");
  EXPECT_EQ(engine.Run("count", CallArg::Of("1"), CallArg::Of("2"), CallArg::Of("3"), CallArg::Of("4"),
                       CallArg::Of("5"), CallArg::Of("6")),
            "6:1,2,3,4,5,6");
}

TEST(ScriptEngine, Properties) {
  ScriptEngine engine;
  EXPECT_EQ(engine.Language(CallArg::OfInt(7)), "JScript");  // writes nothing
  EXPECT_EQ(engine.Timeout(CallArg::OfInt(5000)), 5000);
  EXPECT_EQ(engine.Timeout(), -1);  // omitted writes -1
  EXPECT_EQ(engine.State(CallArg::OfInt(1)), 1);
  // Unlike Timeout, State without an argument is a plain read: the 1 written above stays.
  EXPECT_EQ(engine.State(), 1);
  EXPECT_TRUE(engine.AllowUI());
  EXPECT_FALSE(engine.AllowUI(CallArg::OfBool(false)));
  EXPECT_FALSE(engine.AllowUI());
  EXPECT_EQ(engine.SitehWnd(CallArg::OfInt(0)), 0);
  EXPECT_EQ(engine.SitehWnd(), 0);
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
  // All cases share one engine, so each also shows that the failure before it left the engine
  // usable.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.fails());
    EXPECT_EQ(LastCallStatus(), -11);
    EXPECT_EQ(engine.GetError(), Gbk("发现异常"));
    EXPECT_EQ(engine.Eval("1"), "1");
    EXPECT_EQ(engine.GetError(), "");  // a success replaces the failure
  }
  // An Error object that is only created, not thrown, is an ordinary value.
  EXPECT_EQ(engine.Eval("String(new Error('not thrown') instanceof Error)"), "true");
}

TEST(ScriptEngine, TheLastStatusIsSharedByEveryObjectOfTheThread) {
  ScriptEngine engine;
  engine.ExecuteStatement("syntax error here");
  EXPECT_NE(engine.GetError(), "");
  JsonDocument document;
  document.GetText("x");
  EXPECT_EQ(engine.GetError(), Gbk("发现异常"));  // missing member: toString of undefined fails
  document.Parse("{\"x\":1}");
  // The engine made no call here; the document's successful Parse cleared the status that the
  // engine reports.
  EXPECT_EQ(engine.GetError(), "");
}

TEST(ScriptEngine, WithoutTheComponentEveryOperationReportsAnEmptyObject) {
  // The process's own class comes before any other of that name, the system's included.
  com::RegisterClassFactory("ScriptControl", [](uint32_t, com::Unknown**) { return com::kClassNotRegistered; });
  {
    // Must be built while the refusing factory is registered. The engine stays empty afterwards:
    // registering the real component below does not make later calls try again.
    ScriptEngine engine;
    com::UnregisterClassFactory("ScriptControl");
    com::RegisterScriptControl(StrictJsonReader());
    EXPECT_FALSE(engine.ExecuteStatement("var a = 1"));
    EXPECT_EQ(engine.GetError(), Gbk("对象为空"));
    EXPECT_EQ(engine.Run("getLocalTime", CallArg::Of("1")), "");
    EXPECT_EQ(engine.Language(), "");
    EXPECT_EQ(engine.Timeout(CallArg::OfInt(3)), 0);
    EXPECT_FALSE(engine.AllowUI());
    EXPECT_TRUE(engine.GetEngine().IsEmpty());
    EXPECT_EQ(engine.GetError(), Gbk("对象为空"));
  }
  com::RegisterScriptControl(StrictJsonReader());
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
    // Moving from `copied` does not empty it, so it still holds the same instance as the others.
    for (const ScriptEngine* e : {copy.get(), &copied, &moved}) {
      EXPECT_EQ(e->GetEngine().get(), engine.GetEngine().get());
    }
    EXPECT_EQ(moved.Eval("shared"), "yes");
    // Four live objects count here: engine, copy, copied and moved. The by_value parameter gave
    // its share back when the call ended.
    EXPECT_EQ(com::CoInitializeCount(), before + 4);
  }
  EXPECT_EQ(com::CoInitializeCount(), before);
}

}  // namespace
