// The script-control component (platform/script_control.h) on Windows is the
// system's own: it is registered under "MSScriptControl.ScriptControl" and,
// where the system has it, the short ProgID "ScriptControl" (Wine registers
// both). The process adds nothing.
#include "platform/script_control.h"

namespace com {

void RegisterScriptControl(const ScriptJsonReader&) {}

}  // namespace com
