// HttpGet (http_get.h) over libcurl: one easy handle per request, libcurl
// following the redirects, cookies shared by every request of the process.
#include <curl/curl.h>

#include <mutex>
#include <string_view>

#include "platform/http_get.h"

namespace {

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

// The transfer of one request on the worker: the body so far, and the send
// and receive clocks (the connect clock is libcurl's own, so the phase stays
// connecting until the connection is ready). Sending runs from the connection
// being ready until the request's header block has gone out; receiving then
// restarts with every byte of the reply. Each request of a redirect chain
// starts them again.
class Transfer {
 public:
  Transfer(const FetchOptions& options, RequestClocks& clocks)
      : clocks_(clocks), max_body_bytes_(options.max_body_bytes) {}

  Bytes& body() { return body_; }
  // Which clock ended the transfer, or empty.
  const std::string& expired() const { return expired_; }
  bool too_large() const { return too_large_; }
  // Why the header was refused, or empty.
  const std::string& header_refusal() const { return header_refusal_; }
  bool header_ended() const { return header_ended_; }

  // One line of a reply's header block, its status line first and an empty
  // line last; false when the line or the block is longer than allowed.
  bool HeaderLine(std::string_view line) {
    if (line.substr(0, 5) == "HTTP/") header_bytes_ = 0;  // the next reply of a redirect chain
    header_bytes_ += line.size();
    header_ended_ = line == "\r\n" || line == "\n";
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.size() > kMaxHeaderLineBytes) {
      header_refusal_ = HeaderLineTooLong();
    } else if (header_bytes_ > kMaxHeaderBytes) {
      header_refusal_ = HeaderTooLarge();
    }
    return header_refusal_.empty();
  }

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
    if (clocks_.phase() != RequestClocks::Phase::kConnecting) clocks_.Enter(RequestClocks::Phase::kReceiving);
  }
  // True when the send or the receive clock has run out.
  bool Expired() {
    if (clocks_.phase() == RequestClocks::Phase::kConnecting) return false;
    expired_ = clocks_.Expired();
    return !expired_.empty();
  }

 private:
  RequestClocks& clocks_;
  size_t max_body_bytes_;
  Bytes body_;
  std::string sent_tail_;
  std::string expired_;
  bool too_large_ = false;
  size_t header_bytes_ = 0;
  bool header_ended_ = false;
  std::string header_refusal_;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  size_t n = size * count;
  // Anything but n stops the transfer.
  return static_cast<Transfer*>(user)->Append(data, n) ? n : 0;
}

size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
  size_t n = size * count;
  return static_cast<Transfer*>(user)->HeaderLine(std::string_view(data, n)) ? n : 0;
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

// The kind of failure a transfer's result stands for.
Status::Code FailureCode(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return Status::Code::kUnreachable;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      return Status::Code::kUntrusted;
    case CURLE_OPERATION_TIMEDOUT:
      return Status::Code::kTimedOut;
    case CURLE_TOO_MANY_REDIRECTS:
      return Status::Code::kTooManyRedirects;
    default:
      return Status::Code::kNetwork;
  }
}

}  // namespace

void PrepareHttpGet() {
  // libcurl is set up before any thread starts.
  static std::once_flag once;
  std::call_once(once, [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CookieJar::Instance();
  });
}

FetchOutcome HttpGet(const Utf8Url& url, const std::string& headers, const FetchOptions& options,
                     RequestClocks& clocks) {
  Transfer transfer(options, clocks);
  FetchOutcome outcome;
  std::string why;
  Status::Code failure = Status::Code::kNetwork;
  CURL* curl = curl_easy_init();
  curl_slist* header_list = nullptr;
  if (curl) {
    size_t start = 0;
    while (start < headers.size()) {
      size_t end = headers.find("\r\n", start);
      if (end == std::string::npos) end = headers.size();
      if (end > start) header_list = curl_slist_append(header_list, headers.substr(start, end - start).c_str());
      start = end + 2;
    }
    char error[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_URL, url.value.c_str());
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
    // Reads as large as curl's own tool makes, or larger: with libcurl's 16 KB a
    // 5 MB reply from the same host took several times as long.
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 512L * 1024);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeaderLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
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
    curl_off_t announced = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    // libcurl refuses a header line past its own limit (far above ours)
    // before handing it over, as a shortage of memory; nothing else runs
    // short in the header.
    std::string header_refusal = transfer.header_refusal();
    if (header_refusal.empty() && code == CURLE_OUT_OF_MEMORY && !transfer.header_ended()) {
      header_refusal = HeaderLineTooLong();
    }
    failure = !transfer.expired().empty() ? Status::Code::kTimedOut : FailureCode(code);
    if (transfer.too_large()) {
      why = BodyTooLarge(options.max_body_bytes);
      failure = Status::Code::kTooLarge;
      transfer.body().clear();
    } else if (!header_refusal.empty()) {
      why = header_refusal;
      failure = Status::Code::kBadData;
    } else if (code == CURLE_TOO_MANY_REDIRECTS) {
      why = TooManyRedirects();
    } else if (code == CURLE_PARTIAL_FILE && announced >= 0) {
      why = BodyCutShort(transfer.body().size(), static_cast<unsigned long long>(announced));
    } else if (code == CURLE_PARTIAL_FILE) {  // no length announced: the body came in chunks
      why = BodyCutBeforeLastChunk(transfer.body().size());
    } else if (code == CURLE_RECV_ERROR && std::string_view(error).find("chunked-encod") != std::string_view::npos) {
      why = ChunkLinesUnreadable(transfer.body().size(), error);
    } else if (code != CURLE_OK) {
      why = !transfer.expired().empty() ? transfer.expired() : *error ? error : curl_easy_strerror(code);
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    outcome.http_status = static_cast<int>(status);
    curl_easy_cleanup(curl);
  } else {
    why = "the HTTP stack could not be set up";
  }
  curl_slist_free_all(header_list);
  if (!why.empty()) {
    outcome.status = FetchFailure(OneLine(why), failure);
  }
  outcome.body = std::move(transfer.body());
  return outcome;
}
