/*
 * Keeps the shutdown functions in one list, created on first use.
 */
#include "app/exit_hooks.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<ExitHook>& Hooks() {
  static std::vector<ExitHook> hooks;
  return hooks;
}
}  // namespace

void RegisterExitHook(ExitHook hook) {
  auto& hooks = Hooks();
  if (std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) hooks.push_back(hook);
}

void RunExitHooks() {
  std::vector<ExitHook> hooks;
  // The list is emptied before the calls, so a second run repeats nothing.
  hooks.swap(Hooks());
  for (ExitHook hook : hooks) hook();
}
