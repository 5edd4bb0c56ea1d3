// FetchUrl: one HTTP/1.1 GET on a worker thread while the calling thread keeps
// dispatching its events, so handlers can run nested inside the wait. The body
// comes back unchanged; empty bytes stand for a failure and an empty body alike.
// On Linux the calling thread needs a Qt application to wait in (without one
// nothing is fetched); on Windows it dispatches the thread's window messages.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "base/types.h"
#include "platform/status.h"

struct FetchOptions {
  // The request's time-outs, each on a clock of its own, for every request of
  // a redirect chain: connecting (name lookup, TCP and TLS handshakes) ...
  int connect_timeout_ms = 90000;
  // ... sending the request once the connection is ready ...
  int send_timeout_ms = 90000;
  // ... and receiving: the longest stretch without a byte of the reply.
  int receive_timeout_ms = 90000;
  // The caller's wait gives up after this long without input or a window
  // message reaching its thread; each one starts the clock again. The
  // toolkit's own timers and posted events (a blinking caret) do not count
  // on Linux; on Windows every message the thread dispatches does.
  int quiet_wait_timeout_ms = 90000;
  // The longest body taken: a reply that grows past it is stopped during the
  // transfer and the fetch fails with nothing. A whole market's pool (about
  // 5,500 stocks) is under 5 MB.
  size_t max_body_bytes = 8 * 1024 * 1024;
  // PEM file (UTF-8 path) of authorities to trust instead of the system's, or empty.
  std::string ca_file;

  // The program's settings: LIMITUP_CA_FILE names the authorities file.
  static FetchOptions FromEnvironment();
};

// What one fetch brought back, and why, when it did not.
struct FetchOutcome {
  Bytes body;
  int http_status = 0;  // of the last reply; 0 when no reply arrived
  // Success, or why the request or the wait failed: operation "fetch", the URL
  // (UTF-8, without user name and password) as subject, the reason one line;
  // kTooLarge for a body past max_body_bytes, else kNetwork.
  Status status;
};

// The URL is the program's GBK text; white space in front of it is dropped.
Bytes FetchUrl(const Text& url, const FetchOptions& options = FetchOptions::FromEnvironment());
// FetchUrl with the status and the reason of a failure. `while_waiting`, when
// given, runs once on the calling thread as soon as the request is on its way,
// before the wait: work that would otherwise come after the reply.
FetchOutcome FetchUrlOutcome(const Text& url, const FetchOptions& options = FetchOptions::FromEnvironment(),
                             const std::function<void()>& while_waiting = {});

// Fetches still running on a worker, abandoned ones included.
int FetchesInFlight();
