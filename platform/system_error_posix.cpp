// system_error.h on POSIX: errno through strerror_r.
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/system_error.h"

std::string LastSystemErrorText() {
  const int error = errno;
  char buffer[256] = {};
  // The GNU strerror_r returns its text, which need not be in the buffer.
  const char* text = strerror_r(error, buffer, sizeof buffer);
  return text && *text ? text : "error " + std::to_string(error);
}
