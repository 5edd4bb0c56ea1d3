// The script-control component: one JavaScript engine per instance behind the
// COM-like Dispatch interface, registered under the ProgIDs "ScriptControl" and
// "MSScriptControl.ScriptControl". Instances belong to the thread that made them.
#pragma once

namespace com {

// Registers the component under both ProgIDs (idempotent).
void RegisterScriptControl();

// Milliseconds a script may run before it is stopped, for a new instance.
constexpr int kDefaultScriptTimeoutMs = 10000;

}  // namespace com
