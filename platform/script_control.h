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

namespace com {

// Makes the component available under both ProgIDs (idempotent). On Windows the
// system's own component serves and this does nothing.
void RegisterScriptControl();

// Milliseconds a script may run before it is stopped, for a new instance of
// the project's own component.
constexpr int kDefaultScriptTimeoutMs = 10000;

}  // namespace com
