// ReadSetting (platform/settings.h) on Linux: the environment as it stands.
#include <cstdlib>

#include "platform/settings.h"

std::optional<std::string> ReadSetting(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}
