// FetchUrl's front, shared by both builds: it turns the program's URL into the
// HTTP side's, starts the worker that runs the transfer (http_get.h), waits
// while dispatching (dispatching_wait.h), and says how the fetch ended; and
// the settings a fetch takes from the environment.
#include "platform/fetch.h"

#include <atomic>
#include <memory>
#include <system_error>
#include <thread>

#include "platform/dispatching_wait.h"
#include "platform/encoding.h"
#include "platform/fetch_internal.h"
#include "platform/http_get.h"
#include "platform/request_clocks.h"
#include "platform/settings.h"

namespace {

// The HTTP stack's own time-outs end a request first, with their own reasons;
// the request's clocks end the wait only for a stack that overran them.
constexpr int kClockSlackMs = 2000;

std::atomic<int> in_flight{0};

// The request record. The caller keeps one reference and the worker another,
// so an abandoned worker never touches anything the caller still uses. The
// worker writes `outcome` before it tells `wait`, and the caller reads it only
// after the wait saw that; the clocks are the one part both read meanwhile.
struct Request {
  Request(Utf8Url u, const FetchOptions& o)
      : url(std::move(u)), headers(BuildRequestHeaders(url)), options(o), clocks(o) {}
  Utf8Url url;
  std::string headers;
  FetchOptions options;
  RequestClocks clocks;
  DispatchingWait wait;
  FetchOutcome outcome;
};

// The outcome of a fetch whose wait ended so. Unless the worker was done, it
// is abandoned: it runs on to its own end against its own record.
FetchOutcome Ended(Request& request, const DispatchingWait::Result& result) {
  switch (result.end) {
    case DispatchingWait::End::kWorkerDone:
      break;
    case DispatchingWait::End::kQuiet:
      return FailedFetch("no input or window message for " + std::to_string(request.options.quiet_wait_timeout_ms) +
                             " ms: the wait gave up",
                         Status::Code::kTimedOut);
    case DispatchingWait::End::kRequestClocks:
      return FailedFetch(result.expired_clock + ": the HTTP stack overran it and the wait ended",
                         Status::Code::kTimedOut);
    case DispatchingWait::End::kQuitting:
      // The program is ending (its window was closed during the wait): the
      // handler resumes to nothing, as on every desktop, rather than writing a
      // table whose window is gone once a slow reply arrives.
      return FailedFetch("the program is quitting: the wait ended", Status::Code::kCancelled);
  }
  return std::move(request.outcome);
}

// `trimmed` is the program's URL without the white space in front of it.
FetchOutcome Fetch(const Text& trimmed, const FetchOptions& options, const std::function<void()>& while_waiting) {
  if (!CanDispatchWhileWaiting()) return FailedFetch("no application to wait in");
  PrepareHttpGet();
  if (trimmed.empty()) return FailedFetch("the URL is empty");
  auto request = std::make_shared<Request>(RequestUrl(trimmed), options);
  // The connect clock runs from here: the worker's start and its set-up are
  // part of connecting, so a worker that never gets as far as a connection
  // still ends the wait by that clock.
  request->clocks.Enter(RequestClocks::Phase::kConnecting);

  if (!request->wait.ready()) return FailedFetch("the worker thread could not be started");

  ++in_flight;
  try {
    std::thread([request] {
      request->outcome = HttpGet(request->url, request->headers, request->options, request->clocks);
      request->clocks.Enter(RequestClocks::Phase::kIdle);
      // Counted out first: a fetch that was not abandoned leaves none in flight.
      --in_flight;
      request->wait.WorkerDone();
    }).detach();
  } catch (const std::system_error&) {
    --in_flight;
    return FailedFetch("the worker thread could not be started");
  }

  if (while_waiting) while_waiting();
  return Ended(*request, request->wait.Wait(options.quiet_wait_timeout_ms, request->clocks, kClockSlackMs));
}

}  // namespace

FetchOptions FetchOptions::FromEnvironment() {
  FetchOptions options;
  options.ca_file = ReadSetting("LIMITUP_CA_FILE").value_or("");
  return options;
}

FetchOutcome FetchUrlOutcome(const Text& url, const FetchOptions& options, const std::function<void()>& while_waiting) {
  const Text trimmed = TrimmedUrl(url);
  FetchOutcome outcome = Fetch(trimmed, options, while_waiting);
  if (!outcome.status) outcome.status = outcome.status.About("fetch", WithoutCredentials(GbkToUtf8(trimmed)));
  return outcome;
}

Bytes FetchUrl(const Text& url, const FetchOptions& options) { return FetchUrlOutcome(url, options).body; }

int FetchesInFlight() { return in_flight.load(); }
