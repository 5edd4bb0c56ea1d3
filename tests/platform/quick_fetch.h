// Fetch options with short time-outs, for tests against servers on 127.0.0.1.
#pragma once

#include "platform/fetch.h"

inline FetchOptions Quick(int request_ms = 2000, int wait_ms = 2000) {
  FetchOptions o;
  o.request_timeout_ms = request_ms;
  o.wait_timeout_ms = wait_ms;
  return o;
}
