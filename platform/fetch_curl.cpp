#include <curl/curl.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/encoding.h"
#include "platform/fetch.h"
#include "platform/request_clocks.h"

namespace {

std::atomic<int> in_flight{0};

// Cookies that replies set are kept for the life of the process and shared by
// every request, including ones running at the same time on other workers.
class CookieJar {
 public:
  static CookieJar& Instance() {
    static CookieJar* jar = new CookieJar;  // outlives abandoned workers at exit
    return *jar;
  }
  CURLSH* handle() const { return share_; }

 private:
  CookieJar() {
    share_ = curl_share_init();
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &Lock);
    curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &Unlock);
    curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
  }
  static void Lock(CURL*, curl_lock_data, curl_lock_access, void* self) {
    static_cast<CookieJar*>(self)->mutex_.lock();
  }
  static void Unlock(CURL*, curl_lock_data, void* self) { static_cast<CookieJar*>(self)->mutex_.unlock(); }

  CURLSH* share_ = nullptr;
  std::mutex mutex_;
};

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CookieJar::Instance();
  });
}

// The request record: the worker writes only `outcome` and `done`, under the
// mutex, and tells the waiting caller through `waiter` while it still waits.
struct Request {
  std::string url;
  std::string headers;
  FetchOptions options;
  std::mutex mutex;
  bool done = false;
  FetchOutcome outcome;
  QEventLoop* waiter = nullptr;  // cleared by the caller, under the mutex, before the loop goes
};

// The transfer of one request on the worker: the body so far, and the send
// and receive clocks (the connect clock is libcurl's own). Sending runs from
// the connection being ready until the request's header block has gone out;
// receiving then restarts with every byte of the reply. Each request of a
// redirect chain starts them again.
class Transfer {
 public:
  explicit Transfer(const FetchOptions& options) : clocks_(options), max_body_bytes_(options.max_body_bytes) {}

  Bytes& body() { return body_; }
  // Which clock ended the transfer, or empty.
  const std::string& expired() const { return expired_; }
  bool too_large() const { return too_large_; }

  // False when `bytes` would make the body longer than allowed.
  bool Append(const char* data, size_t size) {
    if (size > max_body_bytes_ - body_.size()) {
      too_large_ = true;
      return false;
    }
    body_.append(data, size);
    return true;
  }
  void ConnectionReady() {
    clocks_.Enter(RequestClocks::Phase::kSending);
    sent_tail_.clear();
  }
  void Sent(std::string_view bytes) {
    if (clocks_.phase() != RequestClocks::Phase::kSending) return;
    sent_tail_.append(bytes);
    if (sent_tail_.size() > 4) sent_tail_.erase(0, sent_tail_.size() - 4);
    if (sent_tail_ == "\r\n\r\n") clocks_.Enter(RequestClocks::Phase::kReceiving);
  }
  // A byte of the reply also tells that the request went out.
  void Received() {
    if (clocks_.phase() != RequestClocks::Phase::kIdle) clocks_.Enter(RequestClocks::Phase::kReceiving);
  }
  // True when the send or the receive clock has run out.
  bool Expired() {
    expired_ = clocks_.Expired();
    return !expired_.empty();
  }

 private:
  RequestClocks clocks_;
  size_t max_body_bytes_;
  Bytes body_;
  std::string sent_tail_;
  std::string expired_;
  bool too_large_ = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  size_t n = size * count;
  // Anything but n stops the transfer.
  return static_cast<Transfer*>(user)->Append(data, n) ? n : 0;
}

int OnConnectionReady(void* user, char*, char*, int, int) {
  static_cast<Transfer*>(user)->ConnectionReady();
  return CURL_PREREQFUNC_OK;
}

// libcurl shows every byte it sends and receives here; it prints nothing itself.
int OnWireData(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  auto* t = static_cast<Transfer*>(user);
  if (type == CURLINFO_HEADER_OUT || type == CURLINFO_DATA_OUT) t->Sent(std::string_view(data, size));
  if (type == CURLINFO_HEADER_IN || type == CURLINFO_DATA_IN) t->Received();
  return 0;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->Expired() ? 1 : 0;
}

// One line: libcurl's texts may end in a line break.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void RunRequest(const std::shared_ptr<Request>& request) {
  const FetchOptions& options = request->options;
  Transfer transfer(options);
  FetchOutcome outcome;
  CURL* curl = curl_easy_init();
  curl_slist* header_list = nullptr;
  if (curl) {
    size_t start = 0;
    const std::string& h = request->headers;
    while (start < h.size()) {
      size_t end = h.find("\r\n", start);
      if (end == std::string::npos) end = h.size();
      if (end > start) header_list = curl_slist_append(header_list, h.substr(start, end - start).c_str());
      start = end + 2;
    }
    char error[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_URL, request->url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, header_list);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout_ms));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects));
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, options.ca_file.c_str());
    curl_easy_setopt(curl, CURLOPT_SHARE, CookieJar::Instance().handle());
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, &OnConnectionReady);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &OnWireData);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // A transfer cut off part-way keeps what arrived, and one that failed
    // before any body arrived yields nothing; either way the reason is kept.
    CURLcode code = curl_easy_perform(curl);
    if (transfer.too_large()) {
      outcome.error = BodyTooLarge(options.max_body_bytes);
      transfer.body().clear();
    } else if (code == CURLE_TOO_MANY_REDIRECTS) {
      outcome.error = TooManyRedirects();
    } else if (code != CURLE_OK) {
      outcome.error = !transfer.expired().empty() ? transfer.expired() : *error ? error : curl_easy_strerror(code);
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    outcome.http_status = static_cast<int>(status);
    curl_easy_cleanup(curl);
  } else {
    outcome.error = "the HTTP stack could not be set up";
  }
  curl_slist_free_all(header_list);
  outcome.error = OneLine(outcome.error);
  outcome.body = std::move(transfer.body());

  std::lock_guard lock(request->mutex);
  request->outcome = std::move(outcome);
  request->done = true;
  if (request->waiter) QMetaObject::invokeMethod(request->waiter, "quit", Qt::QueuedConnection);
}

// The wait's give-up clock. It counts the quiet time only: every input event
// and window message (the events that come from the window system, which Qt
// marks spontaneous) starts it again; the toolkit's own timers, posted events
// and repaints, such as a cell editor's blinking caret, do not.
class QuietClock : public QObject {
 public:
  QuietClock(int timeout_ms, std::function<void()> on_quiet) : timeout_ms_(timeout_ms), on_quiet_(std::move(on_quiet)) {
    quiet_.start();
    QCoreApplication::instance()->installEventFilter(this);
    alarm_.setSingleShot(true);
    QObject::connect(&alarm_, &QTimer::timeout, this, [this] {
      qint64 left = timeout_ms_ - quiet_.elapsed();
      if (left <= 0) {
        on_quiet_();
      } else {
        alarm_.start(static_cast<int>(left));
      }
    });
    alarm_.start(timeout_ms_);
  }
  ~QuietClock() override {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Qt marks every paint spontaneous, also those its own timers ask for.
    if (event->spontaneous() && event->type() != QEvent::Paint) quiet_.restart();
    return false;
  }

 private:
  int timeout_ms_;
  std::function<void()> on_quiet_;
  QElapsedTimer quiet_;
  QTimer alarm_;
};

}  // namespace

FetchOptions FetchOptions::FromEnvironment() {
  FetchOptions options;
  if (const char* ca = std::getenv("LIMITUP_CA_FILE")) options.ca_file = ca;
  return options;
}

int FetchesInFlight() { return in_flight.load(); }

FetchOutcome FetchUrlOutcome(const Text& url, const FetchOptions& options, const std::function<void()>& while_waiting) {
  if (QCoreApplication::instance() == nullptr) return FailedFetch("no application to wait in");
  InitCurlOnce();
  Text trimmed = TrimmedUrl(url);
  if (trimmed.empty()) return FailedFetch("the URL is empty");
  auto request = std::make_shared<Request>();
  request->url = GbkToUtf8(trimmed);
  request->headers = BuildRequestHeaders(request->url);
  request->options = options;

  QEventLoop loop;
  {
    std::lock_guard lock(request->mutex);
    request->waiter = &loop;
  }
  ++in_flight;
  try {
    std::thread([request] {
      RunRequest(request);
      --in_flight;
    }).detach();
  } catch (const std::system_error&) {
    --in_flight;
    return FailedFetch("the worker thread could not be started");
  }

  if (while_waiting) while_waiting();
  bool gave_up = false;
  QuietClock quiet(options.quiet_wait_timeout_ms, [&] {
    gave_up = true;
    loop.quit();
  });
  // Returns when the worker is done, the wait gave up, or at once when the
  // application is already quitting; only `done` tells them apart.
  loop.exec();
  std::lock_guard lock(request->mutex);
  request->waiter = nullptr;
  if (request->done) return std::move(request->outcome);
  if (gave_up) {
    return FailedFetch("no input or window message for " + std::to_string(options.quiet_wait_timeout_ms) +
                       " ms: the wait gave up");
  }
  return FailedFetch("the program is quitting: the wait ended");
}
