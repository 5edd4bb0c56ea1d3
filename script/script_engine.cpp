/*
 * Drives a script component by calling its methods and properties by name on one COM object, which
 * copies share, so code or settings put in through one copy show in the others. The property
 * methods write first and then read back, returning what the component reports, not what was asked
 * for. Success is judged from the status of the last call, so GetError must be read before another
 * call replaces it.
 */
#include "script/script_engine.h"

#include <cmath>

ScriptEngine::ScriptEngine(const Text& progid) {
  com::CoInitialize();
  CreateComObject(engine_, progid);
  PutProperty(engine_, "Language", CallArg::Of("JScript"));
}

ScriptEngine::ScriptEngine(const ScriptEngine& other) : engine_(other.engine_) {
  // A copy is an object of its own and balances its own COM initialisation.
  com::CoInitialize();
}

ScriptEngine::~ScriptEngine() {
  // Releases the reference while COM is still initialised; left to the member's own destructor,
  // that would happen after CoUninitialize.
  engine_.Clear();
  com::CoUninitialize();
}

std::unique_ptr<ScriptEngine> ScriptEngine::Copy() const { return std::make_unique<ScriptEngine>(*this); }

bool ScriptEngine::ExecuteStatement(const Text& statement) {
  CallVoid(engine_, "ExecuteStatement", {CallArg::Of(statement)});
  return LastCallStatus() == static_cast<int>(CallStatus::kOk);
}

Text ScriptEngine::Eval(const Text& expression) { return CallText(engine_, "Eval", {CallArg::Of(expression)}); }

void ScriptEngine::Reset() { CallVoid(engine_, "Reset"); }

Text ScriptEngine::GetError() const { return LastCallErrorText(); }

ComObject ScriptEngine::GetEngine() const { return engine_; }

Text ScriptEngine::Run(const Text& name, const CallArg& a1, const CallArg& a2, const CallArg& a3, const CallArg& a4,
                       const CallArg& a5, const CallArg& a6) {
  std::vector<CallArg> args{CallArg::Of(name)};
  for (const CallArg* arg : {&a1, &a2, &a3, &a4, &a5, &a6}) {
    // With a1 and a3 given but a2 omitted, the script function gets a1 alone.
    if (!arg->given) break;  // arguments after the first omitted one are not passed
    args.push_back(*arg);
  }
  return CallText(engine_, "Run", args);
}

Text ScriptEngine::Language(const CallArg& code) {
  // An omitted code counts as 0, so a bare Language() sets JScript again; codes other than 0 and 1
  // only read.
  int32_t value = code.given ? code.integer : 0;
  if (value == 0) {
    PutProperty(engine_, "Language", CallArg::Of("JScript"));
  } else if (value == 1) {
    PutProperty(engine_, "Language", CallArg::Of("vbs"));
  }
  return GetPropertyText(engine_, "Language");
}

int64_t ScriptEngine::Timeout(const CallArg& value) {
  // Unlike State, this writes even without an argument: Timeout() sets -1.
  PutProperty(engine_, "Timeout", CallArg::OfInt(value.given ? value.integer : -1));
  return static_cast<int64_t>(std::trunc(GetPropertyNumber(engine_, "Timeout")));
}

int64_t ScriptEngine::State(const CallArg& value) {
  if (value.given) PutProperty(engine_, "State", CallArg::OfInt(value.integer));
  return static_cast<int64_t>(std::trunc(GetPropertyNumber(engine_, "State")));
}

bool ScriptEngine::AllowUI(const CallArg& flag) {
  if (flag.given) PutProperty(engine_, "AllowUI", CallArg::OfBool(flag.truth));
  return GetPropertyTruth(engine_, "AllowUI");
}

int64_t ScriptEngine::SitehWnd(const CallArg& handle) {
  if (handle.given) PutProperty(engine_, "SitehWnd", CallArg::OfInt(handle.integer));
  return static_cast<int64_t>(std::trunc(GetPropertyNumber(engine_, "SitehWnd")));
}

void ScriptEngine::AddCode(const Text& code) { CallVoid(engine_, "AddCode", {CallArg::Of(code)}); }
