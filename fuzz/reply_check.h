// Runs a pool reply through what the download does after the fetch and checks
// what must hold for any reply. Shared by the reply fuzzer and its replay test.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/types.h"
#include "grid/grid_model.h"
#include "script/json_document.h"
#include "script/script_engine.h"

// Stocks read per reply, so that one input stays fast.
constexpr int32_t kMaxCheckedStocks = 300;

// The checks:
// - no script in the reply runs: a canary global planted in every document
//   engine keeps its value, and no global is added;
// - every cell the fill writes is valid GBK, and the row count grows by one
//   per stock read;
// - the encoded table decodes again to the same cells.
// One document and one time engine serve every reply. Construct on a thread
// with a Qt application (on Windows, with COM initialised); the checker takes
// over the script component's "MSScriptControl.ScriptControl" registration for
// its life.
class ReplyChecker {
 public:
  ReplyChecker();
  ~ReplyChecker();
  ReplyChecker(const ReplyChecker&) = delete;
  ReplyChecker& operator=(const ReplyChecker&) = delete;

  // The response body as the download receives it. Empty when every check
  // holds, else what broke.
  std::string CheckBody(std::string_view body);
  // The reply text as Parse receives it, without the download's conversion.
  std::string CheckReplyText(const Text& reply);

 private:
  // Registers, for the checker's life, a script component that plants the
  // canary in every new instance.
  struct CanaryComponent {
    CanaryComponent();
    ~CanaryComponent();
  };

  // The canary's value and the names of the globals and of Object.prototype.
  Text GlobalsFingerprint();

  CanaryComponent canary_component_;
  JsonDocument document_;
  ScriptEngine time_engine_;
  bool times_defined_ = false;
  GridModel empty_table_;
  Text clean_fingerprint_;
};
