// Fetch options with short time-outs, for tests against servers on 127.0.0.1:
// the three clocks of the request at `request_ms` and the quiet clock of the
// wait at `wait_ms`.
#pragma once

#include "platform/fetch.h"

inline FetchOptions Quick(int request_ms = 2000, int wait_ms = 2000) {
  FetchOptions o;
  o.connect_timeout_ms = o.send_timeout_ms = o.receive_timeout_ms = request_ms;
  o.quiet_wait_timeout_ms = wait_ms;
  return o;
}
