// A document reads plain paths from the value its Parse read, through the
// script component's path reads or compiled expressions; every read must give
// what evaluating its text gives, result and call status alike. The evaluating
// side is the same component with those members hidden, as a back-end without
// them would be, and a document that was handed its engine, so that it
// evaluates every read.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/com.h"
#include "platform/encoding.h"
#include "script/com_call.h"
#include "script/json_document.h"
#include "script/strict_json_reader.h"
#include "tests/support/child_process.h"
#include "tests/support/forwarding_control.h"
#include "tests/support/temp_dir.h"

namespace {

using CallCounts = std::map<std::u16string, int>;

// The real component with the members named in `hidden` missing and the
// calls of the others counted by name.
class ObservedControl final : public ForwardingControl {
 public:
  // `calls` is borrowed: the map must outlive this control and every reference to it, because
  // Invoke writes to it.
  ObservedControl(com::ComPtr inner, std::vector<std::u16string> hidden, CallCounts* calls)
      : ForwardingControl(std::move(inner)), hidden_(std::move(hidden)), calls_(calls) {}
  // A hidden name is reported as unbound for every kind of call, which is how a component without
  // that member answers. For the others the inner component's id is passed on unchanged and
  // remembered with its name, since Invoke is given the id alone.
  std::optional<com::MemberBinding> Bind(std::u16string_view name, com::InvokeKind kind) const override {
    for (const std::u16string& h : hidden_) {
      if (name == h) return std::nullopt;
    }
    std::optional<com::MemberBinding> binding = Inner()->Bind(name, kind);
    if (binding) names_[binding->id] = name;
    return binding;
  }
  com::HResult Invoke(int id, com::InvokeKind kind, const std::vector<com::Variant>& args,
                      com::Variant* result) override {
    // The call is counted before it is forwarded, so one that fails or runs into the time limit
    // counts as well.
    ++(*calls_)[names_[id]];
    return Inner()->Invoke(id, kind, args, result);
  }

 private:
  std::vector<std::u16string> hidden_;
  CallCounts* calls_;
  // Mutable because Bind is const yet has to record the name behind each id it hands out.
  mutable std::map<int, std::u16string> names_;
};

// The wrapping applies to script controls created from now on, until another registration replaces
// it. `hidden` is captured by value and copied for each control, so several can be made from one
// call.
void ObserveScriptControl(std::vector<std::u16string> hidden, CallCounts* calls) {
  WrapScriptControl([hidden, calls](com::ComPtr real) { return new ObservedControl(std::move(real), hidden, calls); });
}

// Two documents of the same text: one reading through the component's path
// reads and compiled expressions, one evaluating every read.
struct DocumentPair {
  // Order matters here. Each observer is installed before its document is made, so that the
  // document's engine is wrapped with the right hidden members and counts. The evaluating side
  // hands out its engine after Parse, because a Parse would allow path reads again. The plain
  // component is registered again at the end; otherwise engines created later would keep counting
  // into this pair's maps, even after the pair is gone.
  explicit DocumentPair(const Text& json) {
    ObserveScriptControl({u"EvalCompiled", u"ReadPath"}, &evaluating_calls);
    evaluating = std::make_unique<JsonDocument>();
    EXPECT_TRUE(evaluating->Parse(json));
    evaluating->GetEngine();
    ObserveScriptControl({}, &fast_calls);
    fast = std::make_unique<JsonDocument>();
    EXPECT_TRUE(fast->Parse(json));
    com::RegisterScriptControl(StrictJsonReader());
  }
  // The fast side's evaluations so far.
  int FastEvaluations() { return fast_calls[u"Eval"] + fast_calls[u"EvalCompiled"]; }
  // Declared before the documents and therefore destroyed after them: the wrapped engines hold
  // pointers to these maps.
  CallCounts evaluating_calls, fast_calls;
  std::unique_ptr<JsonDocument> fast, evaluating;
};

// What one operation gives: its result as text and the call status after it.
struct Outcome {
  std::string result;
  int status;
  // Text and status are compared together, so an empty result that succeeded differs from an empty
  // result that failed.
  bool operator==(const Outcome&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Outcome;
// without it a mismatch would be printed as raw bytes.
void PrintTo(const Outcome& o, std::ostream* os) { *os << "\"" << o.result << "\" status " << o.status; }

// One kind of read, with its result flattened to a string so that counts, numbers, types and texts
// can share one comparison.
struct Read {
  const char* name;
  std::function<std::string(JsonDocument&, const Text&)> apply;
};

const Read kReads[] = {
    {"GetText", [](JsonDocument& d, const Text& p) { return d.GetText(p); }},
    {"GetText json", [](JsonDocument& d, const Text& p) { return d.GetText(p, true); }},
    {"GetJson", [](JsonDocument& d, const Text& p) { return d.GetJson(p); }},
    {"GetArrayCount", [](JsonDocument& d, const Text& p) { return std::to_string(d.GetArrayCount(p)); }},
    {"GetNumber", [](JsonDocument& d, const Text& p) { return std::to_string(d.GetNumber(p)); }},
    {"TypeOf", [](JsonDocument& d, const Text& p) { return std::to_string(d.TypeOf(p)); }},
    {"GetElementText", [](JsonDocument& d, const Text& p) { return d.GetElementText(1, p); }},
    {"GetElementText json", [](JsonDocument& d, const Text& p) { return d.GetElementText(1, p, true); }},
    {"ResolvePath",
     [](JsonDocument& d, const Text& p) {
       // ResolvePath may rewrite its argument, so it works on a copy and the resulting path is
       // compared along with the answer.
       Text path = p;
       bool present = d.ResolvePath(path);
       return path + (present ? " present" : " absent");
     }},
    {"GetMemberNames",
     [](JsonDocument& d, const Text& p) {
       // The returned count comes first and then the names in order, so a difference in count,
       // spelling or order shows in the text.
       std::vector<Text> names;
       std::string all = std::to_string(d.GetMemberNames(names, p));
       for (const Text& n : names) all += "," + n;
       return all;
     }},
};

// Expects the same outcome of every read on both sides; gives the number of
// reads the fast side answered without evaluating anything.
int ExpectSameReads(DocumentPair& pair, const std::vector<Text>& paths) {
  // Counts pairs of path and read, not paths: with ten reads in the table, one path can add up to
  // ten.
  int unevaluated = 0;
  for (const Text& path : paths) {
    for (const Read& read : kReads) {
      SCOPED_TRACE(testing::Message() << read.name << " of \"" << path << "\"");
      // Braces matter in this line: a braced list is evaluated from left to right, so the read has
      // run before LastCallStatus is asked. Constructor-style parentheses would leave the order
      // open. The status is shared by both documents and must be taken before the other side
      // reads.
      Outcome evaluated{read.apply(*pair.evaluating, path), LastCallStatus()};
      // Taken right before the fast read, so that the difference afterwards belongs to that read
      // alone.
      const int evaluations = pair.FastEvaluations();
      Outcome fast{read.apply(*pair.fast, path), LastCallStatus()};
      if (pair.FastEvaluations() == evaluations) ++unevaluated;
      EXPECT_EQ(fast, evaluated);
    }
  }
  return unevaluated;
}

// The raw string passes backslashes on untouched, so a doubled one is a JSON escape for a single
// backslash. The data holds the cases where a shortcut could differ from script: a null beside a
// missing member, an empty array, -0, an integer with more digits than a double keeps, a member
// that shadows toString, an object with "length" and "0" that looks like an array, and "da", which
// is named like the root.
const char kDocument[] = R"({
  "data": [
    {"symbol": "600519.SS", "stock_chi_name": "贵州茅台", "limit_up_days": 3, "first_limit_up": 1699925100,
     "surge_reason": {"stock_reason": "白酒\\提价", "related_plates": [{"plate_name": "消费"}, {"plate_name": "白酒"}]}},
    {"symbol": "000001.SZ", "surge_reason": {"related_plates": []}, "limit_up_days": null},
    {"symbol": "", "stock_chi_name": "\u2400 and \\ and \" and ' and \r\n"}
  ],
  "nothing": null, "yes": true, "no": false, "empty": "", "zero": 0,
  "numbers": {"whole": 42, "fraction": 0.1, "huge": 1e21, "tiny": 1e-7, "negative_zero": -0, "max": 1.7976931348623157e308,
              "long": 123456789012345678901, "third": 0.3333333333333333, "negative": -12.5, "exponent": 1.5e300},
  "list": [1, [2, 3], null, "x", {"a": 1}],
  "nested": {"a": {"b": {"c": {"d": {"e": "deep"}}}}},
  "grid": [[[[[["five"]]]]]],
  "toString": "not a function",
  "odd": {"toString": 5, "length": 2, "0": "zero", "1": "one"},
  "da": {"x": "a member named like the root"}
})";

TEST(CompiledReads, GiveWhatEvaluationGivesOnEveryKindOfPath) {
  DocumentPair pair(Gbk(kDocument));
  // Paths that are not plain members and indexes, such as "data[0x1].symbol" or "list[1][0] + 1",
  // must still give what script gives. "numbers.$0" and "data[0].$1" are here because $0 to $3
  // stand for values in compiled expressions, and a member name spelled that way must not be taken
  // for one.
  const int unevaluated =
      ExpectSameReads(pair, {
                                // members, indexes and nested paths
                                "data",
                                "data[0]",
                                "data[0].symbol",
                                "data[0].stock_chi_name",
                                "data[0].surge_reason",
                                "data[0].surge_reason.related_plates[1].plate_name",
                                "nested.a.b.c.d.e",
                                "grid",
                                "grid[0][0][0][0][0][0]",
                                "list[1][0]",
                                "list[1]",
                                "list[4].a",
                                "list.length",
                                // missing members, null, out of range, below a missing member
                                "data[1].stock_chi_name",
                                "data[1].limit_up_days",
                                "data[1].surge_reason.related_plates[0].plate_name",
                                "data[9]",
                                "data[9].symbol",
                                "missing",
                                "missing.deeper",
                                "nothing",
                                "nothing.x",
                                "[0]",
                                // numbers and their text forms, truth values, empty texts
                                "data[0].limit_up_days",
                                "data[0].first_limit_up",
                                "numbers.whole",
                                "numbers.fraction",
                                "numbers.huge",
                                "numbers.tiny",
                                "numbers.negative_zero",
                                "numbers.max",
                                "numbers.long",
                                "numbers.third",
                                "numbers.negative",
                                "numbers.exponent",
                                "zero",
                                "yes",
                                "no",
                                "empty",
                                // backslashes, U+2400, quotes and line breaks in texts; members of texts
                                "data[0].surge_reason.stock_reason",
                                "data[2].stock_chi_name",
                                "data[2].symbol",
                                "data[0].symbol.length",
                                "data[0].symbol[0]",
                                "data[0].symbol[42]",
                                // members that are not what they seem
                                "toString",
                                "odd",
                                "odd.toString",
                                "odd.length",
                                "odd[0]",
                                "data.length",
                                "data.push",
                                "numbers.whole.toFixed",
                                "da",
                                "da.x",
                                "da.data[0].symbol",
                                "da.nothing",
                                "da.da.x",
                                // the root, and paths that are evaluated as they stand
                                "",
                                "data[00].symbol",
                                "data[01].symbol",
                                "data[ 0 ].symbol",
                                "data[0]['symbol']",
                                "data[0x1].symbol",
                                "data[1e0].symbol",
                                "data[-1]",
                                "data[0]..symbol",
                                "data[0].",
                                "data[0].1",
                                "list[1][0] + 1",
                                "data[0].symbol; 2",
                                "data[0].symbol // a comment",
                                "data[1234567890].symbol",
                                "data[999999999].symbol",
                                "numbers.$0",
                                "data[0].$1",
                                "data[",
                                "]",
                                "data[0]]",
                                "\xD6\xD0\xCE\xC4",
                                // members an object inherits
                                "data[0].constructor",
                                "data[0].hasOwnProperty",
                                "data[0].valueOf",
                                "data[0].toLocaleString",
                                "data[0].isPrototypeOf",
                                "data[0].propertyIsEnumerable",
                                "data[0].toJSONString",
                                "data[0].parseJSON",
                                "data[0].__proto__",
                                "data[0].__defineGetter__",
                                "data[0].__lookupSetter__",
                                "numbers.prototype",
                            });
  EXPECT_GT(unevaluated, 30);  // the reads above did not all fall back to evaluation
}

TEST(CompiledReads, EveryMemberAnObjectInheritsReadsAsEvaluationGivesIt) {
  DocumentPair pair(Gbk(kDocument));
  // The names come from the engine itself, so the test covers whatever its Object.prototype holds,
  // including additions to the standard members.
  const Text names = CallText(pair.evaluating->GetEngine(), "Eval",
                              {CallArg::Of("Object.getOwnPropertyNames(Object.prototype).join(',')")});
  // A failed call would give an empty text and leave almost nothing to compare, so the list is
  // checked for a name it must contain.
  ASSERT_NE(names.find("hasOwnProperty"), Text::npos);
  std::vector<Text> paths;
  for (size_t start = 0; start <= names.size();) {
    // After the last comma `find` gives npos, and min turns that into the end of the text. For
    // "a,b" the pieces are [0,1) and [2,3); then start is 4, past the size 3, and the loop stops.
    size_t end = std::min(names.find(',', start), names.size());
    paths.push_back("data[0]." + names.substr(start, end - start));
    paths.push_back("list." + names.substr(start, end - start));
    start = end + 1;
  }
  ExpectSameReads(pair, paths);
}

TEST(CompiledReads, TextsStoredBySetValueComeBackAsEvaluationGivesThem) {
  DocumentPair pair(Gbk(kDocument));
  // The C++ literals are already unescaped once, so "\\t" is a backslash and a t, which must come
  // back as those two characters and not as a tab. `list` has five elements, 0 to 4, so writing to
  // list[5] appends.
  const std::pair<const char*, Text> stored[] = {
      {"path", Text("C:\\board\\table.txt")},  {"escapes", Text("\\t is not a tab, \\u0041 is not A, \\\\ is two")},
      {"quotes", Text("it's \"quoted\"\r\n")}, {"chinese", Gbk("涨停\\原因")},
      {"data[0].symbol", Text("replaced\\")},  {"list[5]", Text("appended\\")},
  };
  for (const auto& [path, text] : stored) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(pair.evaluating->SetValue(path, text));
    EXPECT_TRUE(pair.fast->SetValue(path, text));
    // Compared with the stored text itself as well, since both sides could otherwise agree on the
    // same wrong text.
    EXPECT_EQ(pair.fast->GetText(path), text);
  }
  // Texts stored as literals leave the engine holding only data.
  EXPECT_GT(ExpectSameReads(pair, {"path", "escapes", "quotes", "chinese", "data[0].symbol", "list[5]", "list", ""}),
            0);
}

TEST(CompiledReads, FollowWhatScriptDidToTheDocumentAndItsEngine) {
  DocumentPair pair(Gbk(kDocument));
  // The changes pile up in one pair of documents: the altered String.prototype.toString is still
  // in force when the later entries run. Some entries matter for the value they store, such as a
  // getter or a boxed String, others for what the expression does to the engine while it is
  // evaluated.
  const std::pair<const char*, const char*> changes[] = {
      {"getter", "({ get x() { return 'got'; } })"},
      {"throwing", "({ get x() { throw new Error('no'); } })"},
      {"text", "new String('boxed')"},
      {"date", "new Date(0)"},
      {"function", "(function () { return 1; })"},
      {"tampered", "String.prototype.toString = function () { return 'tampered'; }"},
      {"numbers.whole", "Number.prototype.toString = function () { return 'number'; }"},
      {"str_reg_changed", "str_reg = /a/g"},
  };
  int unevaluated = 0;
  for (const auto& [path, expression] : changes) {
    SCOPED_TRACE(path);
    pair.evaluating->SetExpression(path, expression);
    pair.fast->SetExpression(path, expression);
    unevaluated += ExpectSameReads(pair, {"getter.x", "throwing.x", "text", "date", "function", "data[0].symbol",
                                          "data[0].limit_up_days", "numbers.fraction", "data[2].stock_chi_name"});
  }
  // The empty path addresses the root. Deleting it does not bring path reads back, because the
  // engine that ran the scripts is still in use; the zero below includes these reads.
  EXPECT_TRUE(pair.evaluating->Delete(""));
  EXPECT_TRUE(pair.fast->Delete(""));
  unevaluated += ExpectSameReads(pair, {"", "data", "data[0].symbol"});
  EXPECT_EQ(unevaluated, 0);  // once script ran, every read is evaluated
}

TEST(CompiledReads, ScriptRunThroughACopyOrTheEngineEndsPathReadsUntilTheNextParse) {
  // Four routes by which script can reach the engine without SetExpression being called on the
  // document itself. Each one replaces String.prototype.toString, so a later read shows at once
  // whether it was evaluated: it gives "changed" instead of the symbol.
  const std::function<void(JsonDocument&)> ways[] = {
      [](JsonDocument& d) {
        // The copy works on the same engine as its original, so script run through the copy has to
        // end path reads in the original too.
        d.Copy()->SetExpression("x", "String.prototype.toString = function () { return 'changed'; }");
      },
      [](JsonDocument& d) {
        CallVoid(d.GetEngine(), "ExecuteStatement",
                 {CallArg::Of("String.prototype.toString = function () { return 'changed'; }")});
      },
      [](JsonDocument& d) {
        // The final `true` makes the text an expression instead of a literal. The comma expression
        // swaps the built-in first and then yields 1 as the value to store.
        d.SetValue("x", "(String.prototype.toString = function () { return 'changed'; }, 1)", true);
      },
      [](JsonDocument& d) {
        d.Push("(String.prototype.toString = function () { return 'changed'; }, 1)", "list", true);
      },
  };
  for (const auto& run_script : ways) {
    DocumentPair pair(Gbk(kDocument));
    // The baseline comes after the pair is built, so that evaluations made while parsing are not
    // charged to the read.
    int evaluations = pair.FastEvaluations();
    EXPECT_EQ(pair.fast->GetText("data[0].symbol"), "600519.SS");
    EXPECT_EQ(pair.FastEvaluations(), evaluations);
    run_script(*pair.fast);
    // Taken anew because running the script may itself have evaluated something.
    evaluations = pair.FastEvaluations();
    EXPECT_EQ(pair.fast->GetText("data[0].symbol"), "changed");
    EXPECT_GT(pair.FastEvaluations(), evaluations);
    // The pair's constructor put the plain component back, so the observer is installed again for
    // any engine this Parse creates. Otherwise that engine's evaluations would go uncounted and
    // the last comparison would pass without proving anything.
    ObserveScriptControl({}, &pair.fast_calls);
    EXPECT_TRUE(pair.fast->Parse(Gbk(kDocument)));
    com::RegisterScriptControl(StrictJsonReader());
    evaluations = pair.FastEvaluations();
    EXPECT_EQ(pair.fast->GetText("data[0].symbol"), "600519.SS");
    EXPECT_EQ(pair.FastEvaluations(), evaluations);
  }
}

// Every path of `document` below `path`: members by name, elements by index.
void CollectPaths(JsonDocument& document, const Text& path, std::vector<Text>* paths) {
  // A path is listed before those below it: "", then "data", "data[0]", "data[0].symbol".
  // Recursion ends at a value with neither member names nor elements. Names are joined without
  // quoting, so this suits documents whose member names are plain; one containing a dot would read
  // as two steps.
  paths->push_back(path);
  std::vector<Text> names;
  document.GetMemberNames(names, path);
  for (const Text& name : names) CollectPaths(document, path.empty() ? name : path + "." + name, paths);
  for (int32_t i = 0, n = document.GetArrayCount(path); i < n; ++i) {
    CollectPaths(document, path + "[" + std::to_string(i) + "]", paths);
  }
}

TEST(CompiledReads, TheFixtureDayReadsTheSameAtEveryPath) {
  DocumentPair pair(Utf8ToGbk(ReadFileBytes(SourcePath("tools/pool_service/fixture/pool.json"))));
  std::vector<Text> paths;
  // Collected on the evaluating side, so the list does not depend on the shortcuts under test.
  CollectPaths(*pair.evaluating, "", &paths);
  // Guards against a fixture that is missing or did not parse, which would leave a handful of
  // paths and a test that passes for nothing. 80 x 12 is 960.
  ASSERT_GT(paths.size(), 80u * 12);
  int unevaluated = 0;
  for (const Text& path : paths) {
    SCOPED_TRACE(path);
    Outcome evaluated{pair.evaluating->GetText(path), LastCallStatus()};
    const int evaluations = pair.FastEvaluations();
    Outcome fast{pair.fast->GetText(path), LastCallStatus()};
    if (pair.FastEvaluations() == evaluations) ++unevaluated;
    EXPECT_EQ(fast, evaluated);
  }
  EXPECT_GT(unevaluated, 80 * 12);
}

// The component's path reads: the value at the root and steps, as a script
// reads it, given as text when it is a text, number or truth value, else
// nothing; a getter on the way keeps the time limit and its error fails.
TEST(PathReads, GiveTheTextOfPrimitivesAndNothingElse) {
  ComObject engine;
  ASSERT_TRUE(CreateComObject(engine, "MSScriptControl.ScriptControl"));
  // `g`, `e` and `loop` are getters, so merely reading them runs script: one returns a text, one
  // throws and one does not end.
  CallVoid(engine, "ExecuteStatement",
           {CallArg::Of("var root = {t: 'text', n: 0.1, b: false, z: null, o: {}, f: function () {}, a: [[7]],"
                        " get g() { return 'got'; }, get e() { throw 1; }, get loop() { for (;;) {} } }")});
  struct Case {
    std::vector<CallArg> steps;
    std::optional<std::string> text;  // nothing: the read gives no value
    int status;
  } cases[] = {
      {{CallArg::Of("t")}, "text", 0},
      {{CallArg::Of("n")}, "0.1", 0},
      {{CallArg::Of("b")}, "false", 0},
      {{CallArg::Of("a"), CallArg::OfInt(0), CallArg::OfInt(0)}, "7", 0},
      {{CallArg::Of("a"), CallArg::Of("length")}, "1", 0},
      {{CallArg::Of("g")}, "got", 0},
      {{CallArg::Of("z")}, std::nullopt, 0},
      {{CallArg::Of("o")}, std::nullopt, 0},
      {{CallArg::Of("f")}, std::nullopt, 0},
      {{CallArg::Of("missing")}, std::nullopt, 0},
      {{CallArg::Of("t"), CallArg::Of("length")}, std::nullopt, 0},  // no steps below a text
      {{CallArg::Of("z"), CallArg::Of("x")}, std::nullopt, 0},
      {{CallArg::Of("e")}, std::nullopt, -11},
      {{CallArg::Of("loop")}, std::nullopt, -11},
  };
  // Without a limit the read of `loop` would hang the test. The property is in milliseconds, and
  // an expired limit gives the same status, -11, as a thrown error.
  ASSERT_TRUE(PutProperty(engine, "Timeout", CallArg::OfInt(200)));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    // The first argument names the root and each further one is a single step, a member name or an
    // index: "root", "a", 0, 0 reads root.a[0][0], which is 7.
    std::vector<CallArg> args{CallArg::Of("root")};
    args.insert(args.end(), c.steps.begin(), c.steps.end());
    std::optional<com::Variant> value = CallValue(engine, "ReadPath", args);
    EXPECT_EQ(LastCallStatus(), c.status);
    if (c.status != 0) continue;
    // A read that succeeds returns a Variant even when there is no text to give; it is then of
    // kind kEmpty. No Variant at all would mean a failed call.
    ASSERT_TRUE(value);
    if (c.text) {
      // Numbers and truth values arrive already converted, so 0.1 is the text "0.1" and not a
      // numeric Variant.
      ASSERT_EQ(value->kind(), com::Variant::Kind::kText);
      EXPECT_EQ(Utf16ToGbk(std::get<std::u16string>(value->value())), *c.text);
    } else {
      EXPECT_EQ(value->kind(), com::Variant::Kind::kEmpty);
    }
  }
  EXPECT_EQ(CallText(engine, "Eval", {CallArg::Of("root.t")}), "text");  // the engine goes on after a failed read
}

// The component's compiled expressions: Eval of the text with the values in
// place of $0 to $3, compiled once, failing as Eval fails.
TEST(CompiledExpressions, GiveWhatEvalGivesForTheValuesInPlace) {
  ComObject engine;
  ASSERT_TRUE(CreateComObject(engine, "MSScriptControl.ScriptControl"));
  CallVoid(engine, "ExecuteStatement", {CallArg::Of("var list = ['a', 'b', 'c'], n = 7")});
  struct Case {
    const char* expression;
    std::vector<CallArg> values;
    const char* in_place;  // the same expression as Eval reads it
  } cases[] = {
      {"list[$0] + list[$1]", {CallArg::OfInt(2), CallArg::OfInt(0)}, "list[2] + list[0]"},
      {"list[$0] + list[$1]", {CallArg::OfInt(1), CallArg::OfInt(1)}, "list[1] + list[1]"},
      {"$0 + $1 + $2 + $3",
       {CallArg::Of("w"), CallArg::OfInt(1), CallArg::OfNumber(0.5), CallArg::OfBool(true)},
       "'w' + 1 + 0.5 + true"},
      {"n * 6", {}, "n * 6"},
      {"list", {}, "list"},
      {"typeof $0", {}, "typeof undefined"},
      {"n // a comment", {}, "n // a comment"},
      {"list[$0].x.y", {CallArg::OfInt(0)}, "list[0].x.y"},  // a script error
      {"list[", {}, "list["},                                // does not compile
      {"nowhere", {}, "nowhere"},
  };
  // The first two cases share one expression text with different values, "ca" and then "bb", so a
  // compiled form that is used again must not keep the earlier values. The four-value case gives
  // "w10.5true", which shows that each value keeps its type: a text, two numbers and a truth
  // value. With no value given, $0 is undefined.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    std::vector<CallArg> args{CallArg::Of(c.expression)};
    args.insert(args.end(), c.values.begin(), c.values.end());
    // As in the document reads, the braces make the call run before its status is taken.
    Outcome compiled{CallText(engine, "EvalCompiled", args), LastCallStatus()};
    Outcome in_place{CallText(engine, "Eval", {CallArg::Of(c.in_place)}), LastCallStatus()};
    EXPECT_EQ(compiled, in_place);
  }
}

TEST(CompiledExpressions, TakeAtMostFourValuesAndKeepTheTimeLimit) {
  ComObject engine;
  ASSERT_TRUE(CreateComObject(engine, "MSScriptControl.ScriptControl"));
  // The first argument is the expression and the other five are values, one more than $0 to $3 can
  // take. The call is refused with -9 and an empty result, even though the expression uses just
  // $0.
  std::vector<CallArg> five{CallArg::Of("$0"), CallArg::OfInt(1), CallArg::OfInt(2),
                            CallArg::OfInt(3), CallArg::OfInt(4), CallArg::OfInt(5)};
  EXPECT_EQ(CallText(engine, "EvalCompiled", five), "");
  EXPECT_EQ(LastCallStatus(), -9);
  ASSERT_TRUE(PutProperty(engine, "Timeout", CallArg::OfInt(200)));
  EXPECT_EQ(CallText(engine, "EvalCompiled", {CallArg::Of("(function () { for (;;) {} })()")}), "");
  EXPECT_EQ(LastCallStatus(), -11);
  // An evaluation stopped by the time limit must leave the engine usable: 6 * 7 still gives 42.
  EXPECT_EQ(CallText(engine, "EvalCompiled", {CallArg::Of("6 * $0"), CallArg::OfInt(7)}), "42");
}

TEST(CompiledExpressions, AResetEngineCompilesAgain) {
  ComObject engine;
  ASSERT_TRUE(CreateComObject(engine, "MSScriptControl.ScriptControl"));
  CallVoid(engine, "ExecuteStatement", {CallArg::Of("var v = 'before'")});
  EXPECT_EQ(CallText(engine, "EvalCompiled", {CallArg::Of("v")}), "before");
  CallVoid(engine, "Reset");
  // The same text "v" was compiled before the Reset. The engine has lost its variables, so the
  // expression must now fail with -11; a compiled form kept from before could still answer
  // "before".
  EXPECT_EQ(CallText(engine, "EvalCompiled", {CallArg::Of("v")}), "");
  EXPECT_EQ(LastCallStatus(), -11);
  CallVoid(engine, "ExecuteStatement", {CallArg::Of("var v = 'after'")});
  EXPECT_EQ(CallText(engine, "EvalCompiled", {CallArg::Of("v")}), "after");
}

// What a path or a literal write can do to the built-ins that evaluation of a
// read relies on: a path that is not plain is script of its own, and a plain
// path can reach a prototype through "constructor" or "__proto__".
TEST(CompiledReads, FollowWhatPathsAndLiteralWritesDidToTheBuiltIns) {
  // In these paths `zero.constructor` is Number, `yes.__proto__` is Boolean.prototype and
  // `empty.__proto__` is String.prototype, so an ordinary-looking write lands on a built-in shared
  // by all values of that type. The first two entries use the comma operator instead: the path's
  // first part is read and the assignment after it runs as script.
  const std::pair<const char*, std::function<void(JsonDocument&)>> changes[] = {
      {"a read of a path that runs script",
       [](JsonDocument& d) { d.GetText("da.zero, Number.prototype.toString = function () { return 'run'; }"); }},
      {"a type of a path that runs script",
       [](JsonDocument& d) { d.TypeOf("[0], String.prototype.toString = function () { return 'run'; }"); }},
      {"a text written through constructor",
       [](JsonDocument& d) { d.SetValue("zero.constructor.prototype.toString", "no function"); }},
      {"a number written through __proto__", [](JsonDocument& d) { d.SetNumber("yes.__proto__.toString", 1); }},
      {"a member deleted through constructor",
       [](JsonDocument& d) { d.Delete("data[0].symbol.constructor.prototype.toString"); }},
      {"an array pushed through __proto__", [](JsonDocument& d) { d.Push("x", "empty.__proto__.replace"); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    // A new pair for each change, so that one damaged built-in cannot hide the effect of the next.
    DocumentPair pair(Gbk(kDocument));
    change(*pair.evaluating);
    change(*pair.fast);
    // How many reads were evaluated is not checked here, just that both sides agree, failures
    // included.
    ExpectSameReads(pair, {"data[0].symbol", "data[0].limit_up_days", "numbers.fraction", "yes", "zero", "empty"});
  }
}

TEST(CompiledReads, ReadThroughAccessorsOfTheBuiltInsAsEvaluationDoes) {
  DocumentPair pair(Gbk(kDocument));
  // Under the ECMAScript standard `caller` and `arguments` are accessors on Function.prototype
  // that can throw, so reading them through a function such as push runs code and may fail. The
  // outcome has to match in that case too.
  ExpectSameReads(pair, {"data.push.caller", "data.push.arguments", "nested.toJSONString.caller",
                         "nested.toJSONString.arguments", "nested.toJSONString.length", "nested.toJSONString.name",
                         "data.constructor.name", "data.__proto__.length", "nested.__proto__.constructor.name",
                         "zero.constructor.prototype.__proto__", "numbers.whole.constructor.caller"});
  // Plain paths are read once more afterwards, to show that the reads above left neither side in a
  // different state.
  ExpectSameReads(pair, {"data[0].symbol", "zero"});
}

TEST(CompiledReads, AnInitThatFindsNoComponentKeepsEvaluatingTheEngineThatRanScript) {
  DocumentPair pair(Gbk(kDocument));
  // Both documents run the script first, so both engines carry the altered toString before Init is
  // tried.
  for (JsonDocument* d : {pair.evaluating.get(), pair.fast.get()}) {
    d->SetExpression("x", "String.prototype.toString = function () { return 'changed'; }");
  }
  // This factory refuses every creation, so Init cannot obtain a new component and the documents
  // are left with the engines they had.
  com::RegisterClassFactory("MSScriptControl.ScriptControl",
                            [](uint32_t, com::Unknown**) { return com::kClassNotRegistered; });
  pair.evaluating->Init();
  pair.fast->Init();
  // The real component is registered again once both Init calls are done, so that later tests can
  // create engines.
  com::RegisterScriptControl(StrictJsonReader());
  // A literal write after the failed Init. If that Init had made the fast side forget that script
  // ran, it would read "s" as plain data, while evaluation goes through the altered toString.
  for (JsonDocument* d : {pair.evaluating.get(), pair.fast.get()}) d->SetValue("s", "text");
  ExpectSameReads(pair, {"s", "x", ""});
}

}  // namespace
