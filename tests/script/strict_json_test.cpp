// JSON text read by a document's Parse and by a script's own JSON.parse and
// parseJSON: the same cases give the same results on both builds.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/encoding.h"
#include "script/com_call.h"
#include "script/json_document.h"
#include "script/json_grammar.h"
#include "tests/support/large_replies.h"

namespace {

// Wraps `inner` in `levels` arrays: Nested(2, "7") is [[7]]. An empty `inner` leaves the innermost
// array empty.
std::string Nested(int levels, const std::string& inner) {
  return std::string(levels, '[') + inner + std::string(levels, ']');
}

// The value of `expression` in the document's engine.
Text Eval(JsonDocument& d, const std::string& expression) {
  return CallText(d.GetEngine(), "Eval", {CallArg::Of(expression)});
}

// `text` as a script string literal.
std::string ScriptString(const std::string& text) {
  // Escaping works on UTF-16 because the second byte of a GBK character can equal a backslash,
  // which escaping byte by byte would take for a character of its own.
  return Utf16ToGbk(u"'" + EscapeForScriptLiteral(GbkToUtf16(text)) + u"'");
}

// What a script's own JSON.parse makes of `text`: its JSON text again, or
// the name of the error it raises.
Text ScriptParse(JsonDocument& d, const std::string& text) {
  // The error is caught inside the script so that its name comes back as text; uncaught, it would
  // give an empty result like other failures.
  return Eval(d, "(function () { try { return JSON.stringify(JSON.parse(" + ScriptString(text) +
                     ")) } catch (e) { return e.name } })()");
}

TEST(StrictJson, RefusesEveryTextOutsideTheGrammar) {
  // Well formed, and refused for its depth alone: object, array and object around 1500 arrays make
  // 1503 levels.
  const std::string crash_in_read = "{\"data\":[{\"symbol\":" + Nested(1500, "\"600519\"") + "}]}";
  // Just as deep, but also outside the grammar, through the -1 after the closed arrays.
  const std::string crash_in_parse = "{\"data\":[{\"symbol\":\"600519\",\"z\":" + Nested(1500, "") + "-1}]}";
  // Arrays and objects count alike towards the limit of 512 levels. Nested(513, "") is one too
  // deep, and so is the mixed text: 257 arrays, 1 object and 255 arrays make 513.
  const std::string refused[] = {
      R"({"data":[{"symbol":600519-1}]})",
      R"({"data":[{"symbol":true-1}]})",
      R"({"data":[{"symbol":010}]})",
      R"({"data":[,,{"symbol":"600519"}]})",
      R"({"data":[{"symbol":"1"}]},{"data":[{"symbol":"2"}]})",
      "1 2",
      "+1",
      ".5",
      "1.",
      "0x10",
      "NaN",
      "Infinity",
      "-Infinity",
      "-",
      "1e",
      "01",
      "/* c */ 1",
      "1 // c",
      "'a'",
      "{'a':1}",
      "{a:1}",
      "[1,]",
      "{\"a\":1,}",
      "[,1]",
      "{,}",
      "{\"a\"}",
      "\"a\tb\"",
      "\"a\nb\"",
      "\"\\ud800\"",
      "\"\\udc00\"",
      "\"\\ud800\\ud800\"",
      "\"\\x41\"",
      "\"\\u00g1\"",
      "",
      " ",
      "[",
      "]",
      "{\"a\":1",
      "\"open",
      "tru",
      "nul",
      "true false",
      "(1)",
      "[1](0)",
      "alert(1)",
      Nested(513, ""),
      Nested(257, "{\"a\":" + Nested(255, "1") + "}"),
      crash_in_read,
      crash_in_parse,
  };
  JsonDocument d;
  for (const std::string& text : refused) {
    SCOPED_TRACE(text.substr(0, 80));
    EXPECT_FALSE(d.Parse(text));
    // A refused text leaves no value behind: the root has type 0 and "data" counts no elements,
    // even where a lenient reader could have found some.
    EXPECT_EQ(d.TypeOf(), 0);
    EXPECT_EQ(d.GetArrayCount("data"), 0);
    EXPECT_EQ(ScriptParse(d, text), "SyntaxError");
    // Returning 'parsed' makes a wrongly accepted text show up as such instead of as an empty
    // result.
    EXPECT_EQ(Eval(d, "(function () { try { " + ScriptString(text) +
                          ".parseJSON(); return 'parsed' } catch (e) { return e.name } })()"),
              "SyntaxError");
  }
}

TEST(StrictJson, ReadsValidTextAlikeWhereEnginesDisagree) {
  // The parsed root is the script's `da`. Dividing 1 by a zero shows its sign, which its text
  // hides: 1 / -0 is -Infinity. Doubles near 1.2e19 lie 2048 apart, so 12345678901234567890 and
  // 12345678901234567000 are the same number. Of a repeated member the last value stands, here 3.
  // A "__proto__" member becomes an own member and leaves the prototype alone, so da.x stays
  // undefined.
  struct Case {
    // The two nested texts sit exactly on the depth limit: 512 arrays, and 256 arrays, 1 object
    // and 255 arrays.
    std::string text;
    std::string expression;  // evaluated in the document's engine after Parse
    std::string result;
  } cases[] = {
      {R"({"a":1e999,"b":-1e999,"c":1e-999})", "[da.a, da.b, da.c].join()", "Infinity,-Infinity,0"},
      {"-0", "1 / da", "-Infinity"},
      {"[-0, -0.0, 0]", "[1 / da[0], 1 / da[1], 1 / da[2]].join()", "-Infinity,-Infinity,Infinity"},
      {"12345678901234567890", "String(da === 12345678901234567000)", "true"},
      {"[\"a\\u2028b\\u2029c\"]", "[da[0].length, da[0].charCodeAt(1), da[0].charCodeAt(3)].join()", "5,8232,8233"},
      {R"({"a":1,"b":2,"a":3})", "da.a + ',' + get__name_All(da).length", "3,4"},
      {R"({"__proto__":{"x":1},"y":2})",
       "[Object.prototype.hasOwnProperty.call(da, '__proto__'), typeof da.x, da.y, "
       "Object.prototype.toString.call(da.__proto__)].join()",
       "true,undefined,2,[object Object]"},
      {"\"\\ud83d\\ude00\\u0041\\/\\b\"", "[da.length, da.charCodeAt(0), da.charCodeAt(1), da.slice(2)].join()",
       "5,55357,56832,A/\b"},
      {" \t\r\n{ \"a\" : [ 1 , { } ] } \n", "da.a.length + typeof da.a[1]", "2object"},
      {Nested(512, "7"), "get__count(da)", "1"},
      {Nested(256, "{\"a\":" + Nested(255, "1") + "}"), "get__count(da)", "1"},
  };
  // One document serves all cases, so each Parse has to replace the value of the case before.
  JsonDocument d;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    ASSERT_TRUE(d.Parse(c.text));
    EXPECT_EQ(Eval(d, c.expression), c.result);
    // A script's own JSON.parse reads it to the same value.
    EXPECT_EQ(ScriptParse(d, c.text), d.GetJson());
  }
}

// A reply within the size limits is read whole; one over a limit is refused
// with the limit named, before any engine sees it, by a document's Parse and
// by a script's own JSON.parse alike.
TEST(StrictJson, RepliesAtTheSizeLimitsAreReadAndOneStepOverRefused) {
  for (const LargeReply& reply : LargeReplies()) {
    SCOPED_TRACE(reply.name);
    const Text text = Utf8ToGbk(reply.json);
    EXPECT_EQ(JsonRefusal(CheckJson(GbkToUtf16(text))), reply.refusal);
    JsonDocument d;
    EXPECT_EQ(d.Parse(text), reply.within_limits());
    EXPECT_EQ(d.GetArrayCount("data"), reply.stocks);
    // The script's reader is slow under Wine: the large texts are left to Parse.
    if (reply.json.size() < 300000) {
      EXPECT_EQ(ScriptParse(d, text) == "SyntaxError", !reply.within_limits());
    }
  }
  EXPECT_EQ(JsonRefusal(CheckJson(u"[1,")), "not JSON");
  EXPECT_EQ(JsonRefusal(CheckJson(u"[1]")), "");
}

TEST(StrictJson, TheBoardReadsAReplyWithAnInfiniteMemberItNeverReads) {
  JsonDocument d;
  // A number too large for a double becomes an infinity instead of failing the parse, so the
  // members beside it stay readable.
  ASSERT_TRUE(d.Parse(R"({"data":[{"symbol":"600519","ratio":1e999}],"total":-1e999})"));
  EXPECT_EQ(d.GetArrayCount("data"), 1);
  EXPECT_EQ(d.GetText("data[0].symbol"), "600519");
  EXPECT_EQ(d.GetText("data[0].ratio"), "Infinity");
  EXPECT_EQ(d.TypeOf("total"), 2);
}

// Every read and walk an engine makes over the deepest text accepted runs
// through, also where the engine recurses in itself.
TEST(StrictJson, TheDeepestTextAcceptedIsReadWrittenAndRevived) {
  // Object, array and object around 509 arrays make 512 levels, the deepest accepted.
  const std::string deepest = "{\"data\":[{\"symbol\":" + Nested(509, "\"600519\"") + "}]}";
  JsonDocument d;
  ASSERT_TRUE(d.Parse(deepest));
  EXPECT_EQ(d.GetArrayCount("data"), 1);
  // The text of an array is its elements joined, so the conversion descends through 509
  // one-element arrays to reach the string.
  EXPECT_EQ(d.GetText("data[0].symbol"), "600519");
  EXPECT_EQ(d.GetJson(), deepest);
  // The reviver changes nothing; it is there to make the engine walk every level.
  EXPECT_EQ(Eval(d, "String(JSON.parse(" + ScriptString(deepest) + ", function (k, v) { return v }).data.length)"),
            "1");
  // The member becomes the root of the new document, so the count needs no path.
  std::unique_ptr<JsonDocument> copy = d.GetDocument("data");
  EXPECT_EQ(copy->GetArrayCount(), 1);
}

TEST(StrictJson, RevivesChildrenBeforeTheirHolderOverOwnMembers) {
  JsonDocument d;
  // A reviver gets the holder as `this` and runs on children first: for {"a":[1,{"b":2}],"c":3}
  // the keys come as 0, b, 1, a, c and last the empty key of the root, whose holder keeps the
  // value under ''. Returning undefined removes the member, as with c in the second case.
  struct Case {
    std::string expression;
    std::string result;
  } cases[] = {
      {"JSON.parse('[1,2]', function (k, v) { return typeof v == 'number' ? v * 10 : v }).join()", "10,20"},
      {"JSON.stringify('{\"a\":1,\"b\":{\"c\":2}}'.parseJSON(function (k, v) { return k == 'c' ? undefined : v }))",
       "{\"a\":1,\"b\":{}}"},
      {"(function () { var seen = []; JSON.parse('{\"a\":[1,{\"b\":2}],\"c\":3}', function (k, v) {"
       " seen.push(k + (this === v ? '!' : '')); return v }); return seen.join() })()",
       "0,b,1,a,c,"},
      {"JSON.parse('{\"a\":1}', function (k, v) { return k == '' ? String(this[''] === v) : v })", "true"},
      {"JSON.parse('-0', function (k, v) { return 1 / v })", "-Infinity"},
      {"JSON.parse('1e999', function (k, v) { return String(v) })", "Infinity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(Eval(d, c.expression), c.result);
  }
}

}  // namespace
