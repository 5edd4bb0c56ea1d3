// FetchUrl: one HTTP/1.1 GET on a worker thread while the calling thread keeps
// dispatching its events, so handlers can run nested inside the wait. The body
// comes back unchanged; empty bytes stand for a failure and an empty body alike.
// On Linux the calling thread needs a Qt application to wait in (without one
// nothing is fetched); on Windows it dispatches the thread's window messages.
#pragma once

#include <string>

#include "platform/types.h"

struct FetchOptions {
  // Connect, send and receive (no data for this long) time-outs of the request.
  int request_timeout_ms = 90000;
  // The longest the caller waits without any event before it gives up.
  int wait_timeout_ms = 90000;
  // PEM file (UTF-8 path) of authorities to trust instead of the system's, or empty.
  std::string ca_file;

  // The program's settings: LIMITUP_CA_FILE names the authorities file.
  static FetchOptions FromEnvironment();
};

Bytes FetchUrl(const Text& url, const FetchOptions& options = FetchOptions::FromEnvironment());

// Request headers as the program sends them for `url` (already trimmed): each
// of User-Agent, Accept, Referer and Accept-Language is added only when
// `caller_headers` lacks it. Lines end in CR LF.
std::string BuildRequestHeaders(const std::string& url, const std::string& caller_headers = {});

// Fetches still running on a worker, abandoned ones included.
int FetchesInFlight();
