// Stops scripts that outrun their time limit: one process-wide thread that
// interrupts an engine whose deadline has passed.
#pragma once

#include <chrono>

class QJSEngine;

namespace com {

// Arms a deadline for `engine` for the life of the guard; a negative limit arms nothing.
class ScriptDeadline {
 public:
  ScriptDeadline(QJSEngine* engine, int limit_ms);
  ~ScriptDeadline();
  ScriptDeadline(const ScriptDeadline&) = delete;
  ScriptDeadline& operator=(const ScriptDeadline&) = delete;

 private:
  QJSEngine* engine_;
  bool armed_;
};

}  // namespace com
