// The script-control component: one JavaScript engine per instance behind the
// COM-like Dispatch interface, registered under the ProgIDs "ScriptControl" and
// "MSScriptControl.ScriptControl". Instances belong to the thread that made them.
#pragma once

namespace com {

// Makes the component available under both ProgIDs (idempotent). On Windows the
// system's own component serves and this does nothing.
void RegisterScriptControl();

// Milliseconds a script may run before it is stopped, for a new instance of
// the project's own component.
constexpr int kDefaultScriptTimeoutMs = 10000;

}  // namespace com
