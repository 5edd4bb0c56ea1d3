// The system's script control under the program's classes on Windows: its
// JScript has no JSON, so the helper library's polyfill serves every document;
// call statuses come from the component's real HRESULTs; the properties and
// conversions are the system's own.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/com.h"
#include "platform/encoding.h"
#include "script/com_call.h"
#include "script/helper_library.h"
#include "script/json_document.h"
#include "script/script_engine.h"

namespace {

TEST(SystemScriptControl, HasNoJsonOfItsOwnSoDocumentsUseThePolyfill) {
  ScriptEngine bare("MSScriptControl.ScriptControl");
  EXPECT_EQ(bare.Eval("typeof JSON"), "undefined");
  bare.AddCode(ScriptHelperLibrary());
  EXPECT_EQ(bare.Eval("typeof JSON.parse + ' ' + typeof JSON.stringify"), "function function");

  JsonDocument d;
  ASSERT_TRUE(d.Parse(R"({"when":0,"list":[1,"x"],"text":"a\u2400b"})"));
  // Dates in the polyfill's form: UTC, to the second, no milliseconds.
  ASSERT_TRUE(d.SetExpression("when", "new Date(Date.UTC(2020, 1, 1, 9, 5, 0))"));
  EXPECT_EQ(d.GetJson("when"), "\"2020-02-01T09:05:00Z\"");
  EXPECT_EQ(d.ToJson(), "{\"when\":\"2020-02-01T09:05:00Z\",\"list\":[1,\"x\"],\"text\":\"a\\b\"}");
  EXPECT_EQ(d.GetText("text", true), "\"a\\b\"");  // U+2400 unescaped by stringify, then the backslash
  // Characters that the polyfill escapes and a native JSON writes as they are.
  ASSERT_TRUE(d.SetExpression("soft", "'String.fromCharCode(0x80, 0xAD, 0x600)'"));
  EXPECT_EQ(d.GetJson("soft"), "\"\\u0080\\u00ad\\u0600\"");
  // The polyfill's test of a text, then its SyntaxError.
  EXPECT_FALSE(d.Parse("{'a':1}"));
  EXPECT_EQ(d.TypeOf(), 0);
  EXPECT_EQ(CallText(d.GetEngine(), "Eval",
                     {CallArg::Of("(function () { try { JSON.parse('{a:1}') } "
                                  "catch (e) { return e.name + ' ' + e.message } })()")}),
            "SyntaxError JSON.parse");
}

TEST(SystemScriptControl, TheDocumentsEdgeCasesHoldOnItsEngine) {
  JsonDocument d;
  ASSERT_TRUE(d.Parse(R"({"data":[{"n":12},{"n":null}],"da":{"x":1}})"));
  EXPECT_EQ(d.GetArrayCount("data"), 2);
  EXPECT_EQ(d.GetText("data[0].n"), "12");
  EXPECT_EQ(d.GetText("data[1].n", true), "null");
  EXPECT_EQ(d.GetText("missing"), "");
  EXPECT_EQ(d.TypeOf("missing"), 0);
  EXPECT_EQ(d.TypeOf("missing.below"), -1);
  EXPECT_EQ(d.GetElementText(0, "data"), "");  // an object element has no plain text form
  EXPECT_TRUE(d.SetValue("path", "C:\\dir"));
  EXPECT_EQ(d.GetText("path"), "C:\\dir");
  EXPECT_EQ(d.GetJson("path"), "\"C:\\dir\"");  // the backslash bare, not doubled
  EXPECT_TRUE(d.Push("v", "list"));
  EXPECT_EQ(d.GetJson("list"), "[\"v\"]");
  std::vector<Text> names;
  EXPECT_EQ(d.GetMemberNames(names), 4);
  EXPECT_EQ(names, (std::vector<Text>{"data", "da", "path", "list"}));
  EXPECT_TRUE(d.SetNumber("pi", 3.14159265358979));
  EXPECT_DOUBLE_EQ(d.GetNumber("pi"), 3.141592653590);  // "%.13g"
  EXPECT_EQ(d.GetText(Gbk("data")), "[object Object],[object Object]");
  EXPECT_TRUE(d.SetValue("name", Gbk("涨停")));
  EXPECT_EQ(d.GetText("name"), Gbk("涨停"));  // GBK through the engine's UTF-16 and back
}

TEST(SystemScriptControl, StatusesComeFromTheComponentsResults) {
  ScriptEngine engine;
  ComObject control = engine.GetEngine();
  ASSERT_FALSE(control.IsEmpty());
  struct Case {
    const char* name;
    std::function<void()> call;
    int status;
  } cases[] = {
      {"no such member", [&] { CallText(control, "NoSuchMember"); }, -3},
      {"more arguments than Eval takes",
       [&] {
         CallText(control, "Eval", {CallArg::Of("1"), CallArg::Of("2")});
       },
       -5},
      {"Eval without its argument", [&] { CallText(control, "Eval"); }, -9},
      {"a script error", [&] { CallText(control, "Eval", {CallArg::Of("null.x")}); }, -11},
      {"a value refused by the property", [&] { PutProperty(control, "State", CallArg::OfInt(5)); }, -11},
      {"null as text", [&] { CallText(control, "Eval", {CallArg::Of("null")}); }, -8},
      {"an object as a number", [&] { CallNumber(control, "Eval", {CallArg::Of("({})")}); }, -8},
      {"a success", [&] { CallText(control, "Eval", {CallArg::Of("1")}); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.call();
    EXPECT_EQ(LastCallStatus(), c.status);
  }
}

TEST(SystemScriptControl, ConversionsAreTheSystems) {
  ScriptEngine engine;
  EXPECT_EQ(engine.Eval("1 > 0"), "-1");    // VariantChangeType writes a truth value as a number
  EXPECT_EQ(engine.Eval("[1, 2]"), "1,2");  // an object through its default value
  EXPECT_EQ(engine.Eval("0.5"), "0.5");
  EXPECT_EQ(CallNumber(engine.GetEngine(), "Eval", {CallArg::Of("' 7 '")}), 7);
  EXPECT_TRUE(CallTruth(engine.GetEngine(), "Eval", {CallArg::Of("'True'")}));
  EXPECT_EQ(engine.Timeout(CallArg::OfInt(5000)), 5000);
  EXPECT_EQ(engine.Timeout(), -1);
}

TEST(SystemScriptControl, LanguagesAndWindowsAreChecked) {
  ScriptEngine engine;
  EXPECT_EQ(engine.Language(CallArg::OfInt(1)), "VBScript");  // "vbs" names the system's VBScript
  EXPECT_EQ(engine.Language(), "JScript");
  EXPECT_EQ(engine.SitehWnd(CallArg::OfInt(1234)), 0);  // not a window: refused
  EXPECT_EQ(LastCallStatus(), 0);                       // the read after the refused write succeeded
  int32_t desktop = static_cast<int32_t>(reinterpret_cast<intptr_t>(GetDesktopWindow()));
  EXPECT_EQ(engine.SitehWnd(CallArg::OfInt(desktop)), desktop);
}

TEST(SystemScriptControl, RunsTheDownloadsTimeFunction) {
  ScriptEngine engine("ScriptControl");  // the short ProgID resolves on this system
  ASSERT_FALSE(engine.GetEngine().IsEmpty());
  ASSERT_TRUE(engine.ExecuteStatement(
      "function getLocalTime(a) {\r\n return new Date(parseInt(a)*1000).toLocaleString()\r\n }\r\n "));
  Text time = engine.Run("getLocalTime", CallArg::Of("1699971200"));
  EXPECT_NE(time.find("2023"), Text::npos) << time;
  EXPECT_EQ(engine.GetError(), "");
  EXPECT_EQ(engine.Run("getLocalTime", CallArg::Of("")), "NaN");
}

}  // namespace
