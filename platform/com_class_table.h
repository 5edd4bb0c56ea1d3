// The process's own table of component classes behind com::RegisterClassFactory,
// shared by both COM back-ends. On Windows it is consulted before the system's
// registrations, so a test can put a class in place of a system one.
#pragma once

#include <optional>
#include <string>

#include "platform/com.h"

namespace com {

// Creates an object from the class registered under `name` (a ProgID, or
// "{" progid "}") and gives the factory's result; nullopt when the table has
// no such class.
std::optional<HResult> CreateFromClassTable(const std::string& name, uint32_t context, ComPtr* out);

}  // namespace com
