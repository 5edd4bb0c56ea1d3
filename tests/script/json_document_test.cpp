#include "script/json_document.h"

#include <gtest/gtest.h>

#include "platform/com.h"
#include "platform/encoding.h"
#include "platform/script_control.h"

namespace {

const char kPool[] =
    R"({"data":[{"symbol":"600519.SS","stock_chi_name":"茅台","limit_up_days":3,"first_limit_up":1699925100,)"
    R"("surge_reason":{"stock_reason":"白酒","related_plates":[{"plate_name":"消费"}]}},)"
    R"({"symbol":"000001.SZ","surge_reason":{"related_plates":[]},"limit_up_days":null}],"n":1.5,"ok":true})";

TEST(JsonDocument, ReadsThePoolByPath) {
  JsonDocument d;
  ASSERT_TRUE(d.Parse(Gbk(kPool)));
  EXPECT_EQ(d.GetArrayCount("data"), 2);  // "data" starts with "da" but names no global
  EXPECT_EQ(d.GetText("data[0].symbol"), "600519.SS");
  EXPECT_EQ(d.GetText("data[0].stock_chi_name"), Gbk("茅台"));
  EXPECT_EQ(d.GetText("data[0].limit_up_days"), "3");
  EXPECT_EQ(d.GetText("data[0].first_limit_up"), "1699925100");
  EXPECT_EQ(d.GetText("data[0].surge_reason.related_plates[0].plate_name"), Gbk("消费"));
  EXPECT_EQ(d.GetText("data[1].surge_reason.related_plates[0].plate_name"), "");
  EXPECT_EQ(d.GetText("data[1].stock_chi_name"), "");
  EXPECT_EQ(d.GetText("data[1].limit_up_days"), "");
  EXPECT_EQ(d.GetText("data[1].limit_up_days", true), "null");
  EXPECT_EQ(d.GetText("data[7].symbol"), "");
  EXPECT_EQ(d.GetText("n"), "1.5");
  EXPECT_EQ(d.GetNumber("n"), 1.5);
  EXPECT_EQ(d.GetArrayCount("n"), 0);
  EXPECT_EQ(d.GetArrayCount("missing"), 0);
}

TEST(JsonDocument, PathResolution) {
  JsonDocument d;
  d.Parse(R"({"a":{"b":1},"list":[1,2,3]})");
  struct Case {
    const char* path;
    const char* resolved;
    bool present;
  } cases[] = {
      {"", "da", true},       {"[2]", "da[2]", false},    {"a.b", "da.a.b", true},
      {"da.a", "da.a", true}, {"da.x", "da.da.x", false}, {"list", "da.list", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Text path = c.path;
    EXPECT_EQ(d.ResolvePath(path), c.present);
    EXPECT_EQ(path, c.resolved);
  }
  EXPECT_FALSE(d.SetValue("da.x", "v"));
  EXPECT_TRUE(d.SetValue("x", "v"));
  EXPECT_EQ(d.GetText("da.x"), "v");
}

TEST(JsonDocument, TypeCodes) {
  JsonDocument d;
  d.Parse(R"({"s":"t","a":[],"o":{},"n":1,"b":false,"z":null})");
  d.SetExpression("f", "function () {}");
  d.SetExpression("when", "new Date(0)");
  struct Case {
    const char* path;
    int code;
  } cases[] = {{"s", 6},  {"a", 5},     {"o", 4}, {"n", 2}, {"b", 1}, {"z", 0}, {"missing", 0}, {"missing.below", -1},
               {"f", -1}, {"when", -1}, {"", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(d.TypeOf(c.path), c.code);
  }
}

TEST(JsonDocument, ParseRefusesAnythingButJson) {
  for (const char* text : {"", "{'a':1}", "{a:1}", "1+1", "alert(1)", "{\"a\":1", "[1,]x"}) {
    SCOPED_TRACE(text);
    JsonDocument d;
    EXPECT_FALSE(d.Parse(text));
    EXPECT_EQ(d.TypeOf(), 0);
    EXPECT_EQ(d.GetArrayCount("data"), 0);
  }
}

TEST(JsonDocument, HostileRepliesNeverRunAsScript) {
  const char* replies[] = {
      R"({"a":"it's"})",
      R"({"a":"q\"uote"})",
      R"({"a":"back\\slash"})",
      "{\"a\":\"cr\\r lf\\n\"}\r\n",
      R"({"a":"\u2028\u2029"})",
      R"(');da.pwned=1;(')",
      R"({"a":"');this.pwned=1;('"})",
      R"({"a":"*/ this.pwned = 1; /*"})",
      "{\"a\":1}'); this.pwned = 1; JSON.parse('{}",
  };
  for (const char* reply : replies) {
    SCOPED_TRACE(reply);
    JsonDocument d;
    bool parsed = d.Parse(reply);
    if (parsed) {
      EXPECT_EQ(d.TypeOf("pwned"), 0);
    }
    ComObject engine = d.GetEngine();
    EXPECT_EQ(CallText(engine, "Eval", {CallArg::Of("typeof pwned")}), "undefined");
    if (parsed) {
      EXPECT_EQ(d.TypeOf(), 4);
    }
  }
  JsonDocument d;
  ASSERT_TRUE(d.Parse(R"({"a":"it's \"x\" \\ \u2028 done"})"));
  EXPECT_EQ(d.GetText("a"), "it's \"x\" \\ ? done");  // U+2028 has no GBK form
}

TEST(JsonDocument, BackslashesRoundTripThroughTextForm) {
  JsonDocument d;
  ASSERT_TRUE(d.SetValue("p", "a\\tb"));
  EXPECT_EQ(d.GetText("p"), "a\\tb");
  EXPECT_EQ(d.GetJson("p"), "\"a\\tb\"");  // the backslash comes back bare, not doubled
  std::unique_ptr<JsonDocument> copy = d.GetDocument();
  EXPECT_EQ(copy->GetText("p"), "a\tb");  // read as a JSON escape in the copy
  ASSERT_TRUE(d.SetValue("q", "a\\qb"));
  EXPECT_EQ(d.GetDocument()->TypeOf(), 0);  // not a JSON escape: the copy's reading fails
  EXPECT_TRUE(d.SetValue("multi", "line\r\nwith 'quotes' and \"more\""));
  EXPECT_EQ(d.GetText("multi"), "line\r\nwith 'quotes' and \"more\"");
}

TEST(JsonDocument, ATrailByteThatLooksLikeABackslashIsNotEscaped) {
  // 0x81 0x5C is one GBK character whose second byte equals a backslash.
  EXPECT_EQ(EscapeForScriptLiteral("\x81\x5C'\\"), "\x81\x5C\\'\\\\");
  JsonDocument d;
  ASSERT_TRUE(d.Parse("{\"a\":\"\x81\x5C\"}"));
  EXPECT_EQ(d.GetText("a"), "\x81\x5C");
  ASSERT_TRUE(d.SetValue("b", "\x81\x5C"));
  EXPECT_EQ(d.GetText("b"), "\x81\x5C");
}

TEST(JsonDocument, DocumentsOfPartsAreIndependentCopies) {
  JsonDocument d;
  d.Parse(R"({"list":[{"v":1},{"v":2}]})");
  std::unique_ptr<JsonDocument> element = d.GetElementDocument(1, "list");
  EXPECT_EQ(element->GetText("v"), "2");
  element->SetNumber("v", 5);
  EXPECT_EQ(d.GetText("list[1].v"), "2");
  EXPECT_EQ(d.GetDocument("nothing")->TypeOf(), 0);
  std::unique_ptr<JsonDocument> shared = d.Copy();
  shared->SetNumber("list[0].v", 9);
  EXPECT_EQ(d.GetText("list[0].v"), "9");  // a copy shares the engine
  EXPECT_EQ(d.GetEngine().get(), shared->GetEngine().get());
}

TEST(JsonDocument, ArraysAndElements) {
  JsonDocument d;
  d.SetValue("x", "text");
  EXPECT_TRUE(d.Push("first", "x"));  // not an array: replaced by a new one
  EXPECT_EQ(d.GetArrayCount("x"), 1);
  EXPECT_TRUE(d.Push("it's", "x"));
  EXPECT_TRUE(d.Push("'); this.pwned = 1; ('", "x"));
  EXPECT_EQ(d.GetElementText(1, "x"), "it's");
  EXPECT_EQ(d.GetElementText(2, "x"), "'); this.pwned = 1; ('");
  EXPECT_EQ(d.TypeOf("pwned"), 0);
  EXPECT_TRUE(d.Push("{\"k\": 7}", "x", true));
  EXPECT_EQ(d.GetText("x[3].k"), "7");
  EXPECT_TRUE(d.SetElement(0, "x", "c:\\path"));
  EXPECT_EQ(d.GetElementText(0, "x"), "c:\\path");
  EXPECT_TRUE(d.SetElement(1, "x", "42", true));
  EXPECT_EQ(d.GetElementText(1, "x"), "");  // plain form of a number
  EXPECT_EQ(d.GetElementText(1, "x", true), "42");
  EXPECT_TRUE(d.RemoveElement(0, "x"));
  EXPECT_EQ(d.GetArrayCount("x"), 3);
  EXPECT_TRUE(d.Delete("x"));
  EXPECT_EQ(d.TypeOf("x"), 0);
}

TEST(JsonDocument, MergingSetValue) {
  JsonDocument d;
  d.Parse(R"({"o":{"s":"old","n":1,"deep":{"a":1},"list":[1]}})");
  EXPECT_TRUE(d.SetValue("o", R"({"s":"new","n":2,"deep":{"b":2},"list":[2,3],"added":true})", true));
  EXPECT_EQ(d.GetJson("o"), R"({"s":"new","n":2,"deep":{"a":1,"b":2},"list":[1,2,3],"added":true})");
  EXPECT_TRUE(d.SetValue("o", "", true));  // merging with {} leaves it as it was
  EXPECT_EQ(d.GetText("o.s"), "new");
  EXPECT_FALSE(d.SetValue("fresh", "", true));
  EXPECT_EQ(d.TypeOf("fresh"), 0);
  EXPECT_TRUE(d.SetValue("fresh", "[1, 2]", true));
  EXPECT_EQ(d.GetArrayCount("fresh"), 2);
  d.SetExpression("nul", "null");
  EXPECT_FALSE(d.SetValue("", R"({"nul":{"x":1}})", true));  // merging into null fails
}

TEST(JsonDocument, MemberNames) {
  JsonDocument d;
  d.Parse(Gbk(R"({"b":1,"a":{"x":1},"名":"v"})"));
  d.SetExpression("f", "function () {}");
  std::vector<Text> names{"stale"};
  EXPECT_EQ(d.GetMemberNames(names), 3);
  EXPECT_EQ(names, (std::vector<Text>{"b", "a", Gbk("名")}));
  EXPECT_EQ(d.GetMemberNames(names, "b"), 0);
  EXPECT_TRUE(names.empty());
}

TEST(JsonDocument, RobustAgainstHugeAndDeepReplies) {
  JsonDocument deep;
  EXPECT_FALSE(deep.Parse(std::string(100000, '[')));
  EXPECT_FALSE(deep.Parse(std::string(100000, '[') + std::string(100000, ']')) && deep.TypeOf() != 5);
  std::string big = "{\"data\":[";
  while (big.size() < 50u * 1024 * 1024)
    big += "{\"symbol\":\"600519.SS\",\"reason\":\"" + std::string(200, 'r') + "\"},";
  big += "{}]}";
  JsonDocument large;
  EXPECT_TRUE(large.Parse(big));
  EXPECT_GT(large.GetArrayCount("data"), 100000);
}

TEST(JsonDocument, ComInitialisationBalancesPerObject) {
  int before = com::CoInitializeCount();
  {
    JsonDocument d;
    d.Parse("{}");
    std::unique_ptr<JsonDocument> part = d.GetDocument();
    EXPECT_GT(com::CoInitializeCount(), before);
  }
  EXPECT_EQ(com::CoInitializeCount(), before);
}

TEST(JsonDocument, WithoutTheComponentEverythingIsEmpty) {
  com::UnregisterClass("MSScriptControl.ScriptControl");
  JsonDocument d;
  com::RegisterScriptControl();
  EXPECT_FALSE(d.Parse("{\"data\":[1]}"));  // never creates an instance for a document that has none
  EXPECT_EQ(d.GetArrayCount("data"), 0);
  EXPECT_EQ(d.TypeOf(), -1);
  EXPECT_EQ(d.GetText(), "");
  EXPECT_EQ(LastCallStatus(), -1);
  d.Init();
  EXPECT_TRUE(d.Parse("{\"data\":[1]}"));
}

}  // namespace
