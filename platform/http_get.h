// One blocking HTTP/1.1 GET, the transfer under FetchUrl: one back-end per
// HTTP library (http_get_curl.cpp, http_get_wininet.cpp), run on the worker.
#pragma once

#include <string>

#include "platform/fetch.h"
#include "platform/fetch_internal.h"
#include "platform/request_clocks.h"

// Sets the HTTP library up once per process; called on the caller's thread
// before any worker starts.
void PrepareHttpGet();

// GETs `url` with `headers` (lines ending in CR LF), following up to
// kMaxRedirects redirects, every hop's certificate checked, cookies kept for
// the process, and a body past options.max_body_bytes stopped and dropped.
// Moves `clocks` through the phases as the request goes (any thread may read
// them meanwhile) and keeps each phase to its time-out. Returns what arrived:
// the body, cut off where a transfer failed part-way; the last reply's status;
// the failure without operation or subject.
FetchOutcome HttpGet(const Utf8Url& url, const std::string& headers, const FetchOptions& options,
                     RequestClocks& clocks);
