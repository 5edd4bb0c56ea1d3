/*
 * Checks JsonDocument from the outside: JSON goes in through Parse or the setters, and comes back
 * as GBK text, JSON text, numbers, type codes or separate documents. Paths are looked up below a
 * root variable named da in a script engine, and several tests question that engine directly
 * through GetEngine and Eval to see what is really stored. The later tests also count COM
 * initialisations and replace the registered script component. That registration outlives a single
 * test, so the tests that change it register the usual component again before they end.
 */
#include "script/json_document.h"

#include <gtest/gtest.h>

#include "platform/com.h"
#include "platform/encoding.h"
#include "script/strict_json_reader.h"
#include "tests/support/forwarding_control.h"

namespace {

// The two entries differ on purpose: the second has no stock_chi_name, an empty related_plates and
// a null limit_up_days. Missing, out of range and null can thus each be read through the same
// paths that give values in the first entry.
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
  // A null reads as empty text, just like a missing member. Only the JSON form, asked for with the
  // second argument, tells them apart by giving "null".
  EXPECT_EQ(d.GetText("data[1].limit_up_days"), "");
  EXPECT_EQ(d.GetText("data[1].limit_up_days", true), "null");
  EXPECT_EQ(d.GetText("data[7].symbol"), "");
  EXPECT_EQ(d.GetText("n"), "1.5");
  EXPECT_EQ(d.GetNumber("n"), 1.5);
  // A value that is no array counts 0, as a missing one does, so a count of 0 does not prove that
  // an array is there.
  EXPECT_EQ(d.GetArrayCount("n"), 0);
  EXPECT_EQ(d.GetArrayCount("missing"), 0);
}

// ResolvePath rewrites its argument in place and returns whether the result exists. A path that
// already resolves from the root variable is kept, as "da.a" is; otherwise it is taken as relative
// to the root, so "da.x" becomes "da.da.x" while x is missing.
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
  // With x missing, "da.x" means da.da.x, and there is no member da to hold it, so the write
  // fails. Once the bare path has created x, the same "da.x" resolves as written and reads it.
  EXPECT_FALSE(d.SetValue("da.x", "v"));
  EXPECT_TRUE(d.SetValue("x", "v"));
  EXPECT_EQ(d.GetText("da.x"), "v");
}

// The codes are 0 for null or missing, 1 boolean, 2 number, 4 object, 5 array and 6 text. A
// function, a date and a path below a missing member give -1, so "missing" and "missing.below"
// differ: reading a member of undefined throws.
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

// Several of these texts, such as 1+1 and {'a':1}, are valid script but not JSON, so a reader that
// merely evaluated its input would accept them. After a refusal the root is null, hence type 0 and
// a count of 0.
TEST(JsonDocument, ParseRefusesAnythingButJson) {
  for (const char* text : {"", "{'a':1}", "{a:1}", "1+1", "alert(1)", "{\"a\":1", "[1,]x"}) {
    SCOPED_TRACE(text);
    JsonDocument d;
    EXPECT_FALSE(d.Parse(text));
    EXPECT_EQ(d.TypeOf(), 0);
    EXPECT_EQ(d.GetArrayCount("data"), 0);
  }
}

// Some replies are valid JSON and some are not. In either case their quotes, escapes and statement
// text must stay data, which shows in no variable pwned existing afterwards, neither in the root
// nor as a global.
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
    // A refused reply leaves a null root, which has no members to ask about, so only the global is
    // checked then.
    if (parsed) {
      EXPECT_EQ(d.TypeOf("pwned"), 0);
    }
    ComObject engine = d.GetEngine();
    EXPECT_EQ(CallText(engine, "Eval", {CallArg::Of("typeof pwned")}), "undefined");
    // Asked again after the engine has evaluated an expression: the root must still be the object
    // that was parsed.
    if (parsed) {
      EXPECT_EQ(d.TypeOf(), 4);
    }
  }
  JsonDocument d;
  ASSERT_TRUE(d.Parse(R"({"a":"it's \"x\" \\ \u2028 done"})"));
  EXPECT_EQ(d.GetText("a"), "it's \"x\" \\ ? done");  // U+2028 has no GBK form
}

// GetDocument builds its copy by reading the document's JSON text form. Because backslashes come
// out bare in that form, a backslash followed by t turns into a tab in the copy, while the source
// document keeps both characters.
TEST(JsonDocument, BackslashesRoundTripThroughTextForm) {
  JsonDocument d;
  ASSERT_TRUE(d.SetValue("p", "a\\tb"));
  EXPECT_EQ(d.GetText("p"), "a\\tb");
  EXPECT_EQ(d.GetJson("p"), "\"a\\tb\"");  // the backslash comes back bare, not doubled
  std::unique_ptr<JsonDocument> copy = d.GetDocument();
  EXPECT_EQ(copy->GetText("p"), "a\tb");  // read as a JSON escape in the copy
  // One member is enough to spoil the whole copy: p alone could be read back, but with q beside it
  // the text is no longer JSON and the copy's root is null.
  ASSERT_TRUE(d.SetValue("q", "a\\qb"));
  EXPECT_EQ(d.GetDocument()->TypeOf(), 0);  // not a JSON escape: the copy's reading fails
  EXPECT_TRUE(d.SetValue("multi", "line\r\nwith 'quotes' and \"more\""));
  EXPECT_EQ(d.GetText("multi"), "line\r\nwith 'quotes' and \"more\"");
}

// The text the engine holds at `expression`, as the engine holds it.
std::u16string EngineText(JsonDocument& d, const Text& expression) {
  // Reads UTF-16 straight from the engine, since GetText converts to GBK and would turn characters
  // without a GBK form into question marks. A failed call or a value of another kind yields a
  // marker text, so that a comparison fails visibly.
  std::optional<com::Variant> value = CallValue(d.GetEngine(), "Eval", {CallArg::Of(expression)});
  if (!value || value->kind() != com::Variant::Kind::kText) return u"(not a text)";
  return std::get<std::u16string>(value->value());
}

// Each case puts bytes that do not form a GBK character right before a quote, a backslash or a
// line break, or at the end. The decoder must not swallow the character that follows, and the
// stored text must equal the decoded text exactly.
TEST(JsonDocument, TextThatIsNotValidGbkIsStoredAsDecodedAndNeverRunsAsScript) {
  struct Case {
    const char* name;
    std::string bytes;
    const char16_t* ends_with;  // the code after the invalid bytes, kept as text
  } cases[] = {
      {"unmapped pair A1 5C", "1\xA1\x5C'.slice(0,1)); this.pwned = 42; //", u"'.slice(0,1)); this.pwned = 42; //"},
      {"unmapped pair FE 5C", "\xFE\x5C'; this.pwned = 1; '", u"'; this.pwned = 1; '"},
      {"unmapped pair A1 5C before a double quote", "\xA1\x5C\"; this.pwned = 1; \"", u"\"; this.pwned = 1; \""},
      {"lone lead byte before an apostrophe", "\x81'; this.pwned = 1; '", u"'; this.pwned = 1; '"},
      {"lone lead byte before a backslash and an apostrophe", "\xFE\\'); this.pwned = 1; //",
       u"'); this.pwned = 1; //"},
      {"lone lead byte before CR LF", "\x81\r\nthis.pwned = 1", u"\r\nthis.pwned = 1"},
      {"lead byte at the end", "abc\x81", u""},
      {"backslash and a lead byte at the end", "x = 1; \\\x81", u""},
      {"0x80", "\x80'; this.pwned = 1; '", u"'; this.pwned = 1; '"},
      {"0xFF", "\xFF'); this.pwned = 1; ('", u"'); this.pwned = 1; ('"},
      {"0xFF before a backslash", "\xFF\\", u"\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string decoded = GbkToUtf16(c.bytes);
    // Checks the case itself first: if decoding dropped the tail, the later comparisons with the
    // decoded text would still hold but prove nothing about it.
    ASSERT_TRUE(decoded.ends_with(c.ends_with));
    JsonDocument d;
    EXPECT_TRUE(d.SetValue("text", c.bytes));
    // Text stored by SetValue is compared after whatever str_reg matches has been replaced by a
    // single backslash. Text stored by Push and SetElement is compared below as it lies, without
    // that step.
    EXPECT_EQ(EngineText(d, "da.text.replace(str_reg, '\\\\')"), decoded);
    // Pushed twice so that element 1 can be read as Push left it, while element 0 is kept for
    // SetElement to overwrite. The added "!" there makes the new text differ from the old one.
    EXPECT_TRUE(d.Push(c.bytes, "list"));
    EXPECT_TRUE(d.Push(c.bytes, "list"));
    EXPECT_EQ(EngineText(d, "da.list[1]"), decoded);
    EXPECT_TRUE(d.SetElement(0, "list", c.bytes + "!"));
    EXPECT_EQ(EngineText(d, "da.list[0]"), GbkToUtf16(c.bytes + "!"));
    EXPECT_FALSE(d.Parse(c.bytes));
    EXPECT_EQ(d.TypeOf(), 0);
    // The same bytes inside a JSON string, inside a single-quoted array and in front of a closing
    // quote and bracket. Whether each reply parses is left open; what counts is that none of them
    // sets the global.
    for (const Text& reply : {"{\"a\":\"" + c.bytes + "\"}", "['" + c.bytes + "']", c.bytes + "')"}) {
      JsonDocument parsed;
      parsed.Parse(reply);
      EXPECT_EQ(CallText(parsed.GetEngine(), "Eval", {CallArg::Of("typeof pwned")}), "undefined");
    }
    EXPECT_EQ(CallText(d.GetEngine(), "Eval", {CallArg::Of("typeof pwned")}), "undefined");
  }
  JsonDocument d;
  ASSERT_TRUE(d.Parse("{\"a\":\"\x81'\"}"));
  EXPECT_EQ(EngineText(d, "da.a"), GbkToUtf16("\x81'"));
  EXPECT_TRUE(EngineText(d, "da.a").ends_with(u"'"));  // the lone lead byte did not take the apostrophe
}

TEST(JsonDocument, AValidCharacterWhoseTrailByteIsABackslashIsKeptWhole) {
  // 0x81 0x5C is one GBK character, U+4E57, whose second byte equals a backslash.
  JsonDocument d;
  // Read byte by byte, the 0x5C would escape the closing quote and the string would never end.
  // Parsing succeeds only if the text is decoded into characters before escapes are looked for.
  ASSERT_TRUE(d.Parse("{\"a\":\"\x81\x5C\"}"));
  EXPECT_EQ(d.GetText("a"), "\x81\x5C");
  ASSERT_TRUE(d.SetValue("b", "\x81\x5C'"));
  // No str_reg replacement is needed here: once decoded, the character contains no backslash.
  EXPECT_EQ(EngineText(d, "da.b"), u"\u4E57'");
  EXPECT_EQ(d.GetText("b"), "\x81\x5C'");
  ASSERT_TRUE(d.Push("\x81\x5C", "c"));
  EXPECT_EQ(d.GetElementText(0, "c"), "\x81\x5C");
}

// Backslash, both quotes, CR, LF, U+2028, U+2029 and the zero character are escaped; a tab and
// other characters pass unchanged. U+505C is a telling sample because its low byte is 0x5C, so a
// check by bytes instead of whole UTF-16 units would see a backslash in it.
TEST(JsonDocument, EscapeForScriptLiteral) {
  EXPECT_EQ(EscapeForScriptLiteral(u"a\\b'c\"d\re\nf\u2028g\u2029h"), u"a\\\\b\\'c\\\"d\\re\\nf\\u2028g\\u2029h");
  // The length is given because a string built from the pointer alone would end at the zero.
  EXPECT_EQ(EscapeForScriptLiteral(std::u16string(u"z\0z", 3)), u"z\\u0000z");
  EXPECT_EQ(EscapeForScriptLiteral(u"\u6DA8\u505C\tok"), u"\u6DA8\u505C\tok");
}

// True when GetElementText can be called with arguments of these types. A call that does not
// compile becomes a false value, which lets static_assert check that an overload is refused.
template <typename... Args>
concept TakesElementTextArguments = requires(JsonDocument& d, Args... args) {
  d.GetElementText(args...);
};
template <typename... Args>
concept TakesPushArguments = requires(JsonDocument& d, Args... args) {
  d.Push(args...);
};

// In C++ a pointer converts to bool implicitly, so a text passed one position too far could
// silently act as the flag. Opt<bool> and the numeric options must refuse pointers at compile
// time, while an int still converts to Opt<double> and Opt<int32_t>.
TEST(JsonDocument, ATextIsNeverTakenForAFlagOrANumber) {
  static_assert(!TakesElementTextArguments<int, const char*, const char*>);
  static_assert(TakesElementTextArguments<int, const char*, bool>);
  static_assert(!TakesPushArguments<const char*, const char*, const char*>);
  static_assert(!TakesElementTextArguments<const char*>);
  static_assert(!std::is_convertible_v<const char*, Opt<bool>> && !std::is_convertible_v<Text*, Opt<bool>>);
  static_assert(!std::is_convertible_v<const char*, Opt<int32_t>> && !std::is_convertible_v<const char*, Opt<double>>);
  // Opt<Text> takes a character pointer but refuses a literal nullptr.
  static_assert(std::is_convertible_v<const char*, Opt<Text>> && !std::is_convertible_v<std::nullptr_t, Opt<Text>>);
  static_assert(std::is_convertible_v<int, Opt<double>> && std::is_convertible_v<int, Opt<int32_t>>);
  JsonDocument d;
  ASSERT_TRUE(d.Parse(R"({"x":["a"]})"));
  EXPECT_EQ(d.GetElementText(0, "x", true), "\"a\"");
  EXPECT_EQ(d.GetElementText(0, "x"), "a");
}

// GetDocument and GetElementDocument return documents with contents of their own, so writing 5
// into the element leaves the source at 2. Copy is the opposite: both objects work on one engine,
// and a write through either is seen by the other.
TEST(JsonDocument, DocumentsOfPartsAreIndependentCopies) {
  JsonDocument d;
  d.Parse(R"({"list":[{"v":1},{"v":2}]})");
  std::unique_ptr<JsonDocument> element = d.GetElementDocument(1, "list");
  EXPECT_EQ(element->GetText("v"), "2");
  element->SetNumber("v", 5);
  EXPECT_EQ(d.GetText("list[1].v"), "2");
  // A missing path still gives a document object, one with a null root, so the result can be used
  // without a null check here.
  EXPECT_EQ(d.GetDocument("nothing")->TypeOf(), 0);
  std::unique_ptr<JsonDocument> shared = d.Copy();
  shared->SetNumber("list[0].v", 9);
  EXPECT_EQ(d.GetText("list[0].v"), "9");  // a copy shares the engine
  EXPECT_EQ(d.GetEngine().get(), shared->GetEngine().get());
}

// A new document's engine gets its helper library and root on first use;
// every way of reaching it before Parse finds them, and copies made before
// any use share one root.
TEST(JsonDocument, ANewDocumentIsReadyOnEveryFirstUse) {
  {
    JsonDocument d;
    ComObject engine = d.GetEngine();
    // One expression checks both halves of the setup: the helper function get__count is defined
    // and the root is an empty object.
    EXPECT_EQ(CallText(engine, "Eval", {CallArg::Of("typeof get__count + ' ' + JSON.stringify(da)")}), "function {}");
  }
  {
    // The copy is taken before either object has used the engine, so whichever comes first must
    // set it up for both. Parse later moves only d to another engine, which separates the two.
    JsonDocument d;
    std::unique_ptr<JsonDocument> copy = d.Copy();
    EXPECT_TRUE(copy->SetValue("name", "a\\b"));
    EXPECT_EQ(d.GetText("name"), "a\\b");
    EXPECT_EQ(d.GetEngine().get(), copy->GetEngine().get());
    EXPECT_TRUE(d.Parse(R"({"v":1})"));
    EXPECT_EQ(copy->GetText("name"), "a\\b");  // the copy keeps the engine Parse released
    EXPECT_EQ(d.GetText("v"), "1");
    EXPECT_EQ(d.TypeOf("name"), 0);
  }
  {
    JsonDocument d;
    EXPECT_EQ(d.GetArrayCount(), 0);
    // Push creates the missing array itself, so no earlier SetValue is needed.
    EXPECT_TRUE(d.Push("x", "list"));
    EXPECT_EQ(d.ToJson(), R"({"list":["x"]})");
  }
}

// PrepareNextParse makes an engine in advance, but the document goes on using its present one
// until Parse. What Parse then switches to must match a new engine: helpers loaded, nothing
// carried over.
TEST(JsonDocument, AnEngineMadeReadyAheadIsTheFreshOneParseWouldMake) {
  JsonDocument d;
  EXPECT_TRUE(d.SetValue("kept", "until Parse"));
  ComObject before = d.GetEngine();
  // Leaves a mark in the old engine; its absence after Parse shows that the engine was replaced
  // and not merely given a new root.
  CallVoid(before, "ExecuteStatement", {CallArg::Of("var stray = 1")});
  d.PrepareNextParse();
  EXPECT_EQ(d.GetText("kept"), "until Parse");  // nothing changes before Parse
  EXPECT_TRUE(d.Parse(R"({"data":[{"a":"x\\y"}]})"));
  ComObject prepared = d.GetEngine();
  EXPECT_NE(prepared.get(), before.get());
  EXPECT_EQ(CallText(prepared, "Eval", {CallArg::Of("typeof stray + ' ' + typeof get__count + ' ' + typeof str_reg")}),
            "undefined function object");
  EXPECT_EQ(d.TypeOf("kept"), 0);
  EXPECT_EQ(d.GetArrayCount("data"), 1);
  EXPECT_EQ(d.GetText("data[0].a"), "x\\y");
  // Made ready once, used once: the next Parse makes its own again.
  EXPECT_TRUE(d.Parse("[2]"));
  EXPECT_NE(d.GetEngine().get(), prepared.get());
  EXPECT_EQ(d.GetText("[0]"), "2");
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
  // With the last argument true the text is taken as an expression, so an object is appended and
  // its member k can be reached by path. Without it the same text would be stored as a string.
  EXPECT_TRUE(d.Push("{\"k\": 7}", "x", true));
  EXPECT_EQ(d.GetText("x[3].k"), "7");
  EXPECT_TRUE(d.SetElement(0, "x", "c:\\path"));
  EXPECT_EQ(d.GetElementText(0, "x"), "c:\\path");
  EXPECT_TRUE(d.SetElement(1, "x", "42", true));
  // This differs from GetText, which gives a number as its digits: the plain form of
  // GetElementText is empty for a number, and the JSON form is needed to read it.
  EXPECT_EQ(d.GetElementText(1, "x"), "");  // plain form of a number
  EXPECT_EQ(d.GetElementText(1, "x", true), "42");
  EXPECT_TRUE(d.RemoveElement(0, "x"));
  // Four elements were pushed and one was removed; the rest move down to indexes 0 to 2.
  EXPECT_EQ(d.GetArrayCount("x"), 3);
  EXPECT_TRUE(d.Delete("x"));
  EXPECT_EQ(d.TypeOf("x"), 0);
}

// The result reports whether a real value is in place afterwards, not whether the engine raised an
// error. So 0, null and the empty text count as written, while undefined and NaN do not, and
// deleting an inherited member fails because it is still there.
TEST(JsonDocument, AWriteReportsTrueOnlyWhenItTookEffect) {
  const char kBefore[] = R"({"s":"text","n":7,"arr":[1,2,3],"o":{"k":1}})";
  struct Case {
    const char* name;
    std::function<bool(JsonDocument&)> write;
    // Independent of the next field: a write may return false and still have changed the document.
    // Storing raw undefined in arr returns false, yet the JSON then shows null in that place.
    bool result;
    const char* after;  // the document's JSON afterwards; nullptr: as before
  } cases[] = {
      {"Delete of an array's length", [](JsonDocument& d) { return d.Delete("arr.length"); }, false, nullptr},
      {"Delete of a member", [](JsonDocument& d) { return d.Delete("o.k"); }, true,
       R"({"s":"text","n":7,"arr":[1,2,3],"o":{}})"},
      {"Delete of a missing member", [](JsonDocument& d) { return d.Delete("missing"); }, true, nullptr},
      {"Delete below a missing member", [](JsonDocument& d) { return d.Delete("missing.below"); }, false, nullptr},
      {"Delete of the root variable", [](JsonDocument& d) { return d.Delete(); }, true, ""},
      {"Delete of an inherited member", [](JsonDocument& d) { return d.Delete("toJSONString"); }, false, nullptr},
      {"RemoveElement past the end", [](JsonDocument& d) { return d.RemoveElement(99, "arr"); }, false, nullptr},
      {"RemoveElement", [](JsonDocument& d) { return d.RemoveElement(1, "arr"); }, true,
       R"({"s":"text","n":7,"arr":[1,3],"o":{"k":1}})"},
      {"RemoveElement from the end", [](JsonDocument& d) { return d.RemoveElement(-1, "arr"); }, true,
       R"({"s":"text","n":7,"arr":[1,2],"o":{"k":1}})"},
      {"RemoveElement of a text", [](JsonDocument& d) { return d.RemoveElement(0, "s"); }, false, nullptr},
      {"SetElement of a text", [](JsonDocument& d) { return d.SetElement(0, "s", "X"); }, false, nullptr},
      {"SetElement of a text with its own character", [](JsonDocument& d) { return d.SetElement(0, "s", "t"); }, false,
       nullptr},
      {"SetElement", [](JsonDocument& d) { return d.SetElement(1, "arr", "X"); }, true,
       R"({"s":"text","n":7,"arr":[1,"X",3],"o":{"k":1}})"},
      {"SetElement of raw null", [](JsonDocument& d) { return d.SetElement(0, "arr", "null", true); }, true,
       R"({"s":"text","n":7,"arr":[null,2,3],"o":{"k":1}})"},
      // Stored, but undefined is no value: JSON writes the element as null.
      {"SetElement of raw undefined", [](JsonDocument& d) { return d.SetElement(0, "arr", "undefined", true); }, false,
       R"({"s":"text","n":7,"arr":[null,2,3],"o":{"k":1}})"},
      {"SetValue below a text", [](JsonDocument& d) { return d.SetValue("s.x", "v"); }, false, nullptr},
      {"SetValue below a number", [](JsonDocument& d) { return d.SetValue("n.x", "v"); }, false, nullptr},
      {"SetValue of the empty text", [](JsonDocument& d) { return d.SetValue("e", ""); }, true,
       R"({"s":"text","n":7,"arr":[1,2,3],"o":{"k":1},"e":""})"},
      {"SetValue merging", [](JsonDocument& d) { return d.SetValue("o", R"({"k":2})", true); }, true,
       R"({"s":"text","n":7,"arr":[1,2,3],"o":{"k":2}})"},
      {"SetValue of nothing on a missing member", [](JsonDocument& d) { return d.SetValue("fresh", "", true); }, false,
       nullptr},
      {"SetNumber below a number", [](JsonDocument& d) { return d.SetNumber("n.k", 3); }, false, nullptr},
      {"SetNumber below a text", [](JsonDocument& d) { return d.SetNumber("s.k", 3); }, false, nullptr},
      {"SetNumber of 0", [](JsonDocument& d) { return d.SetNumber("n", 0); }, true,
       R"({"s":"text","n":0,"arr":[1,2,3],"o":{"k":1}})"},
      {"SetExpression of null", [](JsonDocument& d) { return d.SetExpression("z", "null"); }, true,
       R"({"s":"text","n":7,"arr":[1,2,3],"o":{"k":1},"z":null})"},
      {"SetExpression of undefined", [](JsonDocument& d) { return d.SetExpression("u", "undefined"); }, false, nullptr},
      {"SetExpression of NaN", [](JsonDocument& d) { return d.SetExpression("nan", "NaN"); }, false,
       R"({"s":"text","n":7,"arr":[1,2,3],"o":{"k":1},"nan":null})"},
      {"SetExpression that throws", [](JsonDocument& d) { return d.SetExpression("x", "null.y"); }, false, nullptr},
      {"Push", [](JsonDocument& d) { return d.Push("v", "arr"); }, true,
       R"({"s":"text","n":7,"arr":[1,2,3,"v"],"o":{"k":1}})"},
      {"Push of raw undefined", [](JsonDocument& d) { return d.Push("undefined", "arr", true); }, false,
       R"({"s":"text","n":7,"arr":[1,2,3,null],"o":{"k":1}})"},
      {"Push below a text", [](JsonDocument& d) { return d.Push("v", "s.list"); }, false, nullptr},
      {"Clear", [](JsonDocument& d) { return d.Clear(); }, true, "{}"},
  };
  // Each case starts from a freshly parsed document, so the order of the table does not matter.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JsonDocument d;
    ASSERT_TRUE(d.Parse(kBefore));
    EXPECT_EQ(c.write(d), c.result);
    EXPECT_EQ(d.ToJson(), c.after ? c.after : kBefore);
  }
  JsonDocument d;
  // Deleting the root leaves no object to write into, so SetValue fails until Clear puts an empty
  // object back.
  ASSERT_TRUE(d.Delete());
  EXPECT_FALSE(d.SetValue("x", "v"));  // no root to hold it
  EXPECT_TRUE(d.Clear());
  EXPECT_TRUE(d.SetValue("x", "v"));
  EXPECT_EQ(d.ToJson(), R"({"x":"v"})");
}

// Merging replaces plain values, merges objects member by member and appends arrays. Here s and n
// take the new values, deep keeps a and gains b, and list [1] merged with [2,3] becomes [1,2,3].
TEST(JsonDocument, MergingSetValue) {
  JsonDocument d;
  d.Parse(R"({"o":{"s":"old","n":1,"deep":{"a":1},"list":[1]}})");
  EXPECT_TRUE(d.SetValue("o", R"({"s":"new","n":2,"deep":{"b":2},"list":[2,3],"added":true})", true));
  EXPECT_EQ(d.GetJson("o"), R"({"s":"new","n":2,"deep":{"a":1,"b":2},"list":[1,2,3],"added":true})");
  EXPECT_TRUE(d.SetValue("o", "", true));  // merging with {} leaves it as it was
  EXPECT_EQ(d.GetText("o.s"), "new");
  // Empty text has nothing to merge, and there is no earlier value to keep, so the call fails and
  // creates no member. With real content, as in the next write, a missing member is created.
  EXPECT_FALSE(d.SetValue("fresh", "", true));
  EXPECT_EQ(d.TypeOf("fresh"), 0);
  EXPECT_TRUE(d.SetValue("fresh", "[1, 2]", true));
  EXPECT_EQ(d.GetArrayCount("fresh"), 2);
  d.SetExpression("nul", "null");
  EXPECT_FALSE(d.SetValue("", R"({"nul":{"x":1}})", true));  // merging into null fails
}

// The names come in the order in which the members were added, converted to GBK. The function
// member f is left out, hence 3 and not 4.
TEST(JsonDocument, MemberNames) {
  JsonDocument d;
  d.Parse(Gbk(R"({"b":1,"a":{"x":1},"名":"v"})"));
  d.SetExpression("f", "function () {}");
  // Starts with an old entry to show that the vector is emptied first. That also holds for a value
  // without members, such as the number b, where the count is 0.
  std::vector<Text> names{"stale"};
  EXPECT_EQ(d.GetMemberNames(names), 3);
  EXPECT_EQ(names, (std::vector<Text>{"b", "a", Gbk("名")}));
  EXPECT_EQ(d.GetMemberNames(names, "b"), 0);
  EXPECT_TRUE(names.empty());
}

// Nesting and size are tried separately: 100000 levels must be refused without a crash, 512 levels
// must work, and a long flat reply must be read completely.
TEST(JsonDocument, RobustAgainstHugeAndDeepReplies) {
  JsonDocument deep;
  EXPECT_FALSE(deep.Parse(std::string(100000, '[')));
  EXPECT_EQ(deep.TypeOf(), 0);
  // The engine's parser gives up on nesting this deep: refused, the root stays null.
  EXPECT_FALSE(deep.Parse(std::string(100000, '[') + std::string(100000, ']')));
  EXPECT_EQ(deep.TypeOf(), 0);
  ASSERT_TRUE(deep.Parse(std::string(512, '[') + std::string(512, ']')));
  EXPECT_EQ(deep.TypeOf(), 5);
  EXPECT_EQ(deep.GetArrayCount(), 1);
  // 50 MB within the size limits: as many stocks as a pool may hold, with long texts.
  std::string big = "{\"data\":[";
  // Each entry is 5435 bytes long, so the loop adds 9647 of them before the text reaches 52428800
  // bytes; the bound of 9000 checked below leaves some room.
  while (big.size() < 50u * 1024 * 1024)
    big += "{\"symbol\":\"600519.SS\",\"reason\":\"" + std::string(5400, 'r') + "\"},";
  // The empty object follows the last comma, because JSON allows no comma directly before the
  // closing bracket.
  big += "{}]}";
  JsonDocument large;
  EXPECT_TRUE(large.Parse(big));
  EXPECT_GT(large.GetArrayCount("data"), 9000);
}

// Every JsonDocument must give back the COM initialisations it takes, however it came to be:
// returned as a part or a copy, copy-constructed, moved or passed by value. The count has to be
// above the starting value inside the block and equal to it after the block.
TEST(JsonDocument, ComInitialisationBalancesPerObjectOnEveryCopyPath) {
  static_assert(!std::is_copy_assignable_v<JsonDocument> && !std::is_move_assignable_v<JsonDocument>);
  int before = com::CoInitializeCount();
  {
    JsonDocument d;
    d.Parse("{\"v\":1}");
    std::unique_ptr<JsonDocument> part = d.GetDocument();
    std::unique_ptr<JsonDocument> copy = d.Copy();
    JsonDocument copied = d;
    JsonDocument moved = std::move(copied);
    auto by_value = [](JsonDocument document) { return document.GetText("v"); };
    EXPECT_EQ(by_value(d), "1");
    // The engine survives the copy and then the move, so moved and d still share it.
    EXPECT_EQ(moved.GetEngine().get(), d.GetEngine().get());
    EXPECT_GT(com::CoInitializeCount(), before);
  }
  EXPECT_EQ(com::CoInitializeCount(), before);
}

// The real component, noting how many COM initialisations its thread still
// holds when it is released.
class ReleaseNoting final : public ForwardingControl {
 public:
  ReleaseNoting(com::ComPtr inner, std::vector<int>* counts) : ForwardingControl(std::move(inner)), counts_(counts) {}

 private:
  // The count is taken at the moment of destruction, which is what shows whether the engine went
  // away before or after COM was uninitialised.
  ~ReleaseNoting() override { counts_->push_back(com::CoInitializeCount()); }
  // Not owned. The vector must outlive each wrapped engine, since the destructor writes to it.
  std::vector<int>* counts_;
};

// Two engines exist when the document ends: the one Clear used and the one prepared for a Parse
// that is not called. Both must be released while the document still holds its COM initialisation,
// so both recorded counts must exceed the count from before.
TEST(JsonDocument, AnEngineMadeReadyAheadIsReleasedWhileTheDocumentsComIsInitialised) {
  std::vector<int> counts_at_release;
  WrapScriptControl(
      [&counts_at_release](com::ComPtr real) { return new ReleaseNoting(std::move(real), &counts_at_release); });
  const int before = com::CoInitializeCount();
  {
    JsonDocument d;
    d.Clear();             // the engine used: the next Parse needs a new one
    d.PrepareNextParse();  // for a Parse that never comes
  }
  // Done before the assertions, because a failing ASSERT_EQ leaves the test at once and later
  // engines would then still write to a vector that no longer exists.
  com::RegisterScriptControl(StrictJsonReader());
  ASSERT_EQ(counts_at_release.size(), 2u);
  for (int count : counts_at_release) EXPECT_GT(count, before);
}

// GetEngine counts as use, since the caller may have changed anything through it, so the next
// Parse must switch engines. Reading plain values with GetText does not count as use.
TEST(JsonDocument, AParseKeepsAnEngineNothingUsedAndReplacesAUsedOne) {
  JsonDocument d;
  const ComObject first = d.GetEngine();  // now used
  d.PrepareNextParse();
  ASSERT_TRUE(d.Parse("{\"a\":1}"));
  EXPECT_NE(d.GetEngine().get(), first.get());
  EXPECT_EQ(d.GetText("a"), "1");
  // Read from the parsed value only, the engine stays unused and serves the next Parse.
  JsonDocument reader;
  ASSERT_TRUE(reader.Parse("{\"a\":1}"));
  EXPECT_EQ(reader.GetText("a"), "1");
  reader.PrepareNextParse();
  ASSERT_TRUE(reader.Parse("{\"a\":2,\"b\":[3]}"));
  EXPECT_EQ(reader.GetText("a"), "2");
  EXPECT_EQ(reader.GetJson("b"), "[3]");  // the engine reads the new text, not the old
  EXPECT_EQ(reader.TypeOf("a"), 2);
}

// The document is constructed while the class factory refuses to create the component, so it holds
// no engine. Calls then return empty results, with -1 from TypeOf and LastCallStatus.
TEST(JsonDocument, WithoutTheComponentEverythingIsEmpty) {
  com::RegisterClassFactory("MSScriptControl.ScriptControl",
                            [](uint32_t, com::Unknown**) { return com::kClassNotRegistered; });
  JsonDocument d;
  // The component is available again from here on, yet the document stays empty: only the explicit
  // Init below gives it an engine, after which Parse succeeds.
  com::UnregisterClassFactory("MSScriptControl.ScriptControl");
  com::RegisterScriptControl(StrictJsonReader());
  EXPECT_FALSE(d.Parse("{\"data\":[1]}"));  // never creates an instance for a document that has none
  EXPECT_EQ(d.GetArrayCount("data"), 0);
  EXPECT_EQ(d.TypeOf(), -1);
  EXPECT_EQ(d.GetText(), "");
  EXPECT_EQ(LastCallStatus(), -1);
  d.Init();
  EXPECT_TRUE(d.Parse("{\"data\":[1]}"));
}

}  // namespace
