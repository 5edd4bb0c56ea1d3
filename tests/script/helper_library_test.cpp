/*
 * Loads the script helper library into a real script engine and checks it by evaluating
 * expressions and comparing their results as text. A shared builder makes the engine, and can
 * first remove its native JSON so that the library has to supply its own. One table runs with both
 * kinds of JSON, another only with the library's. Refused calls are recognised by an empty result
 * together with the status of the last call, so that status must be read before another call is
 * made.
 */
#include "script/helper_library.h"

#include <gtest/gtest.h>

#include "script/script_engine.h"

namespace {

// An engine holding the helpers; with `polyfill`, the engine's own JSON is
// removed first so that the library's JSON is the one in use.
std::unique_ptr<ScriptEngine> HelperEngine(bool polyfill) {
  auto engine = std::make_unique<ScriptEngine>("MSScriptControl.ScriptControl");
  if (polyfill) {
    engine->ExecuteStatement("delete JSON; delete Date.prototype.toJSON; delete String.prototype.toJSON");
    // Without this check, a delete that had no effect would leave the polyfill cases running
    // against the native JSON.
    EXPECT_EQ(engine->Eval("typeof JSON"), "undefined");
  }
  engine->AddCode(ScriptHelperLibrary());
  EXPECT_EQ(LastCallStatus(), 0);
  return engine;
}

TEST(HelperLibrary, IsOneLineOfAscii) {
  for (char c : ScriptHelperLibrary()) {
    // The range excludes CR, LF, tab and DEL. A byte of 0x80 or above fails whichever way char is
    // signed: it is either negative or larger than 0x7E.
    ASSERT_TRUE(c >= 0x20 && c < 0x7F) << int(c);
  }
}

TEST(HelperLibrary, CountsNamesAndMerges) {
  for (bool polyfill : {false, true}) {
    SCOPED_TRACE(polyfill ? "polyfill" : "native JSON");
    auto e = HelperEngine(polyfill);
    struct Case {
      const char* expression;
      const char* result;
    } cases[] = {
        {"get__count([])", "0"},
        {"get__count([1, 2, 3])", "3"},
        {"get__count('abc') + get__count(5) + get__count(null) + get__count({length: 4})", "0"},
        {"get__name_All({b: 1, a: 2, f: function () {}})", "b\r\na"},
        {"get__name_All({}) + get__name_All([1]) + get__name_All('x')", ""},
        {"JSON.stringify(get__extend([1], [2, 3]))", "[1,2,3]"},
        {"JSON.stringify(get__extend({x: 'a'}, {x: 5}))", "{\"x\":5}"},
        {"JSON.stringify(get__extend({x: 1}, {x: 'b'}))", "{\"x\":\"b\"}"},  // a number member takes the source's value
        {"JSON.stringify(get__extend({o: {a: 1}}, {o: {b: 2}, y: true}))", "{\"o\":{\"a\":1,\"b\":2},\"y\":true}"},
        {"typeof Object.prototype.toJSONString", "function"},
    };
    for (const Case& c : cases) {
      // The name list shows three rules at once: members come in the order they were written, not
      // sorted, functions are left out, and CR LF stands between names but not after the last.
      SCOPED_TRACE(c.expression);
      EXPECT_EQ(e->Eval(c.expression), c.result);
    }
  }
}

TEST(HelperLibrary, PolyfillJson) {
  auto e = HelperEngine(true);
  // Expressions pass through two layers of escapes, first C++ and then script. The U+2400 case
  // compares inside the engine, so that character never has to survive conversion to the result
  // text.
  struct Case {
    const char* expression;
    const char* result;
  } cases[] = {
      {"JSON.stringify({a: [1, 'x', true, null], b: {}, c: []})", R"({"a":[1,"x",true,null],"b":{},"c":[]})"},
      {"JSON.stringify('q\"\\\\\\b\\t\\n\\f\\r')", R"("q\"\\\b\t\n\f\r")"},
      {"JSON.stringify('\\u0001\\u00ad\\u2028\\ufeff')", R"("\u0001\u00ad\u2028\ufeff")"},
      {"String(JSON.stringify(String.fromCharCode(9216)) == '\"' + String.fromCharCode(9216) + '\"')", "true"},
      {"JSON.stringify(new Date(Date.UTC(2020, 1, 1, 9, 5, 0)))", "\"2020-02-01T09:05:00Z\""},
      {"JSON.stringify([NaN, Infinity, function () {}, undefined])", "[null,null,null,null]"},
      {"JSON.stringify({f: function () {}, u: undefined, k: 1})", "{\"k\":1}"},
      {"JSON.stringify({a: 1, b: [2]}, null, 2)", "{\n  \"a\": 1,\n  \"b\": [\n    2\n  ]\n}"},
      {"JSON.stringify({a: 1, b: 2, c: 3}, ['c', 'a'])", "{\"c\":3,\"a\":1}"},
      {"JSON.stringify({a: 1, b: 2}, function (k, v) { return k == 'a' ? undefined : v })", "{\"b\":2}"},
      {"JSON.parse('{\"a\":[1,2.5e1,\"x\\\\u0041\"],\"b\":null}').a[2]", "xA"},
      {"JSON.parse('[1,2]', function (k, v) { return typeof v == 'number' ? v * 10 : v }).join()", "10,20"},
      {"({a: 1}).toJSONString()", "{\"a\":1}"},
      {"(function () { var o = JSON.parse('{\"__proto__\":{\"x\":1}}');"
       " return Object.prototype.hasOwnProperty.call(o, '__proto__') + ' ' + typeof o.x })()",
       "true undefined"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(e->Eval(c.expression), c.result);
  }
  // Some of these, such as 1+1, are valid script but not JSON, so a parser that merely evaluated
  // its input would accept them. The last one passes a replacer that is neither a function nor an
  // array.
  for (const char* refused : {"JSON.parse(\"{'a':1}\")", "JSON.parse('{a:1}')", "JSON.parse('1+1')",
                              "JSON.parse('alert(1)')", "JSON.parse('')", "JSON.stringify({}, 5)"}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(e->Eval(refused), "");
    EXPECT_EQ(LastCallStatus(), -11);
  }
  // Catching inside the script shows the thrown object itself, its name and message joined by a
  // space, which the status code cannot tell.
  EXPECT_EQ(e->Eval("(function () { try { JSON.parse('{a:1}') } catch (x) { return x.name + ' ' + x.message } })()"),
            "SyntaxError JSON.parse");
}

}  // namespace
