// The run-time error path: an error box, then the process ends with exit code
// -1 without running the exit hooks.
#pragma once

#include <optional>

#include "platform/types.h"

[[noreturn]] void FatalError(const Text& message, std::optional<int> code = std::nullopt);
