// The script-control component: one JavaScript engine per instance behind the
// COM-like Dispatch interface, registered under the ProgIDs "ScriptControl" and
// "MSScriptControl.ScriptControl". Instances belong to the thread that made them.
//
// Beside the members of the system's component it has one more, which callers
// must look for before they use it: "EvalCompiled"(expression, up to four
// values) gives what "Eval" gives for the expression with the values written
// in place of $0 to $3, but compiles each expression text once per instance,
// so that reading path after path of one shape costs no compilation. The
// expression must be one that Eval reads as an expression, declaring nothing
// and calling no eval of its own; its failures are those of "Eval".
#pragma once

#include <string>
#include <string_view>

namespace com {

// How the project's own component reads the text its JSON.parse is given: the
// program's JSON grammar and strict reader, which the caller hands in, since
// they belong to the script layer above.
struct ScriptJsonReader {
  // Whether `text` is JSON the program accepts; `minus_zero_integer`, when
  // given, tells whether a number in it is written as "-0" with neither
  // fraction nor exponent, which the engine's own reader takes for plus zero.
  bool (*is_json)(std::u16string_view text, bool* minus_zero_integer);
  // A script expression whose value is the strict reader, a function (text,
  // reviver) that reads accepted text as JSON.parse does.
  const std::string& (*parse_script)();
};

// Makes the component available under both ProgIDs (idempotent), reading JSON
// with `json`. On Windows the system's own component serves and this does nothing.
void RegisterScriptControl(const ScriptJsonReader& json);

// Milliseconds a script may run before it is stopped, for a new instance of
// the project's own component.
constexpr int kDefaultScriptTimeoutMs = 10000;

}  // namespace com
