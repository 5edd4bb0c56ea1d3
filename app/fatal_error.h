// The run-time error path: an error box, its text also on stderr, then the
// process ends with exit code -1 without running the exit hooks.
#pragma once

#include <optional>
#include <string>

#include "base/types.h"

[[noreturn]] void FatalError(const Text& message, std::optional<int> code = std::nullopt);

// The same path where no box can be shown because the toolkit could not open
// its display: the box's text and `reason` (UTF-8) go to stderr alone.
[[noreturn]] void FatalErrorWithoutBox(const Text& message, const std::string& reason);
