#include <curl/curl.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/encoding.h"
#include "platform/fetch.h"

namespace {

constexpr long kMaxRedirects = 10;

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

// The request record: the worker writes only `body` and `done`, under the
// mutex, and tells the waiting caller through `waiter` while it still waits.
struct Request {
  std::string url;
  std::string headers;
  FetchOptions options;
  std::mutex mutex;
  bool done = false;
  Bytes body;
  QEventLoop* waiter = nullptr;  // cleared by the caller, under the mutex, before the loop goes
};

struct Transfer {
  Bytes body;
  std::chrono::steady_clock::time_point last_data;
  int timeout_ms;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  t->body.append(data, n);
  t->last_data = std::chrono::steady_clock::now();
  return n;
}

// Ends a transfer that has received nothing for the receive time-out.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  auto idle = std::chrono::steady_clock::now() - t->last_data;
  return idle > std::chrono::milliseconds(t->timeout_ms) ? 1 : 0;
}

void RunRequest(const std::shared_ptr<Request>& request) {
  Transfer transfer{{}, std::chrono::steady_clock::now(), request->options.request_timeout_ms};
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
    curl_easy_setopt(curl, CURLOPT_URL, request->url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, header_list);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request->options.request_timeout_ms));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request->options.ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, request->options.ca_file.c_str());
    curl_easy_setopt(curl, CURLOPT_SHARE, CookieJar::Instance().handle());
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // The outcome is not looked at: a transfer cut off part-way keeps what
    // arrived, and one that failed before any body arrived yields nothing.
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
  }
  curl_slist_free_all(header_list);

  std::lock_guard lock(request->mutex);
  request->body = std::move(transfer.body);
  request->done = true;
  if (request->waiter) QMetaObject::invokeMethod(request->waiter, "quit", Qt::QueuedConnection);
}

// Measures how long the thread has gone without any event. Every event counts,
// except the check timers of the fetches waiting on this thread.
class ActivityWatch : public QObject {
 public:
  explicit ActivityWatch(const QObject* own_timer) : own_timer_(own_timer) {
    CheckTimers().insert(own_timer_);
    idle_.start();
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~ActivityWatch() override {
    CheckTimers().erase(own_timer_);
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
  }
  qint64 idle_ms() const { return idle_.elapsed(); }

 protected:
  bool eventFilter(QObject* receiver, QEvent*) override {
    if (!CheckTimers().count(receiver)) idle_.restart();
    return false;
  }

 private:
  static std::set<const QObject*>& CheckTimers() {
    thread_local std::set<const QObject*> timers;
    return timers;
  }
  const QObject* own_timer_;
  QElapsedTimer idle_;
};

}  // namespace

FetchOptions FetchOptions::FromEnvironment() {
  FetchOptions options;
  if (const char* ca = std::getenv("LIMITUP_CA_FILE")) options.ca_file = ca;
  return options;
}

int FetchesInFlight() { return in_flight.load(); }

Bytes FetchUrl(const Text& url, const FetchOptions& options) {
  if (QCoreApplication::instance() == nullptr) return {};  // no event loop to wait in
  InitCurlOnce();
  size_t start = url.find_first_not_of(" \t\r\n\v\f");
  if (start == Text::npos) return {};
  auto request = std::make_shared<Request>();
  request->url = GbkToUtf8(url.substr(start));
  request->headers = BuildRequestHeaders(request->url);
  request->options = options;

  QEventLoop loop;
  QTimer check;
  check.setInterval(std::clamp(options.wait_timeout_ms / 10, 10, 1000));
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
    return {};
  }

  ActivityWatch activity(&check);
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (activity.idle_ms() >= options.wait_timeout_ms) loop.quit();
  });
  check.start();
  // Returns when the worker is done, the wait gave up, or at once when the
  // application is already quitting; only `done` tells them apart.
  loop.exec();
  std::lock_guard lock(request->mutex);
  request->waiter = nullptr;
  return request->done ? std::move(request->body) : Bytes();
}
