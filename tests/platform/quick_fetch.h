// Fetch options for tests against servers on 127.0.0.1: the three clocks of
// the request at `request_ms` and the quiet clock of the wait at `wait_ms`. By
// default both are far above what any load makes a local request take (on
// Windows the quiet clock runs whenever no message arrives, as in most tests);
// a test of a clock sets that one short.
#pragma once

#include "platform/fetch.h"

inline FetchOptions Quick(int request_ms = 60000, int wait_ms = 60000) {
  FetchOptions o;
  o.connect_timeout_ms = o.send_timeout_ms = o.receive_timeout_ms = request_ms;
  o.quiet_wait_timeout_ms = wait_ms;
  return o;
}
