// FetchOptions::FromEnvironment (fetch.h) on POSIX: the settings from the
// process's environment, for whichever HTTP back-end runs the request.
#include <cstdlib>

#include "platform/fetch.h"

FetchOptions FetchOptions::FromEnvironment() {
  FetchOptions options;
  if (const char* ca = std::getenv("LIMITUP_CA_FILE")) options.ca_file = ca;
  return options;
}
