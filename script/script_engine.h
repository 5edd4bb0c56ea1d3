// ScriptEngine: one script-control instance used to define and call script
// functions. Made, used and destroyed on the user-interface thread only.
// The component behind it is platform/script_control.h: QJSEngine in
// platform/posix/script_control_qjs.cpp on Linux; on Windows the system's own
// "MSScriptControl.ScriptControl" (platform/win32/script_control_win32.cpp).
#pragma once

#include <cstdint>
#include <memory>

#include "base/types.h"
#include "script/com_call.h"

class ScriptEngine {
 public:
  // Initialises COM for the thread and creates the component under `progid`
  // with the language JScript; on failure the engine stays empty for life.
  explicit ScriptEngine(const Text& progid = "ScriptControl");
  // A second object sharing this instance; like every ScriptEngine it
  // initialises COM once and uninitialises it once. Moving copies too.
  ScriptEngine(const ScriptEngine& other);
  virtual ~ScriptEngine();
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  virtual std::unique_ptr<ScriptEngine> Copy() const;
  virtual bool ExecuteStatement(const Text& statement);
  virtual Text Eval(const Text& expression);
  virtual void Reset();
  // The error text of the thread's last call status.
  virtual Text GetError() const;
  virtual ComObject GetEngine() const;
  // Calls a global script function with the leading given arguments.
  virtual Text Run(const Text& name, const CallArg& a1 = CallArg::Omitted(), const CallArg& a2 = CallArg::Omitted(),
                   const CallArg& a3 = CallArg::Omitted(), const CallArg& a4 = CallArg::Omitted(),
                   const CallArg& a5 = CallArg::Omitted(), const CallArg& a6 = CallArg::Omitted());
  virtual Text Language(const CallArg& code = CallArg::Omitted(CallArg::Kind::kInt));
  virtual int64_t Timeout(const CallArg& value = CallArg::Omitted(CallArg::Kind::kInt));
  virtual int64_t State(const CallArg& value = CallArg::Omitted(CallArg::Kind::kInt));
  virtual bool AllowUI(const CallArg& flag = CallArg::Omitted(CallArg::Kind::kBool));
  virtual int64_t SitehWnd(const CallArg& handle = CallArg::Omitted(CallArg::Kind::kInt));
  virtual void AddCode(const Text& code);

 private:
  ComObject engine_;
};
