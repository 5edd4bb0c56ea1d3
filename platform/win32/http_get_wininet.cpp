// HttpGet (http_get.h) over WinInet. Redirects are followed here, one request
// per hop, so that every hop's certificate is checked before anything it sends
// is used: with an authorities file against that file alone
// (server_certificate_win32.h), without one by WinInet against the system's
// trust. The URL and the headers reach the ANSI calls as ASCII: the front
// escaped every other byte of the path and query.
#include <windows.h>
// After windows.h, which they need.
#include <wincrypt.h>
#include <wininet.h>

#include <cctype>
#include <vector>

#include "platform/http_get.h"
#include "platform/win32/server_certificate_win32.h"
#include "platform/win32/wide_text_win32.h"
#include "platform/win32/wininet_win32.h"

namespace {

constexpr DWORD kReadBlock = 1024;

// One request on the worker: what it sends, its clocks, and what arrived.
struct Request {
  const std::string& headers;
  const FetchOptions& options;
  RequestClocks& clocks;
  FetchOutcome& outcome;
};

struct UrlParts {
  bool secure = false;
  INTERNET_PORT port = 0;
  std::string host, user, password, object;
};

// Empty when the URL is an http or https URL with a host, else why not.
std::string CrackUrl(const std::string& url, UrlParts* out) {
  std::vector<char> scheme(32), host(url.size() + 1), user(url.size() + 1), password(url.size() + 1),
      path(url.size() + 1), extra(url.size() + 1);
  URL_COMPONENTSA parts{};
  parts.dwStructSize = sizeof parts;
  parts.lpszScheme = scheme.data();
  parts.dwSchemeLength = static_cast<DWORD>(scheme.size());
  parts.lpszHostName = host.data();
  parts.dwHostNameLength = static_cast<DWORD>(host.size());
  parts.lpszUserName = user.data();
  parts.dwUserNameLength = static_cast<DWORD>(user.size());
  parts.lpszPassword = password.data();
  parts.dwPasswordLength = static_cast<DWORD>(password.size());
  parts.lpszUrlPath = path.data();
  parts.dwUrlPathLength = static_cast<DWORD>(path.size());
  parts.lpszExtraInfo = extra.data();
  parts.dwExtraInfoLength = static_cast<DWORD>(extra.size());
  if (!InternetCrackUrlA(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) {
    return "the URL cannot be read: " + WinInetFailure("InternetCrackUrlA");
  }
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) {
    return "not an http or https URL: " + std::string(scheme.data(), parts.dwSchemeLength);
  }
  if (parts.dwHostNameLength == 0) return "the URL names no host";
  out->secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  out->port = parts.nPort;
  out->host.assign(host.data(), parts.dwHostNameLength);
  out->user.assign(user.data(), parts.dwUserNameLength);
  out->password.assign(password.data(), parts.dwPasswordLength);
  out->object.assign(path.data(), parts.dwUrlPathLength);
  out->object.append(extra.data(), parts.dwExtraInfoLength);
  if (out->object.empty()) out->object = "/";
  return {};
}

void SetTimeouts(HINTERNET handle, const FetchOptions& options) {
  struct {
    DWORD option;
    int ms;
  } timeouts[] = {{INTERNET_OPTION_CONNECT_TIMEOUT, options.connect_timeout_ms},
                  {INTERNET_OPTION_SEND_TIMEOUT, options.send_timeout_ms},
                  {INTERNET_OPTION_RECEIVE_TIMEOUT, options.receive_timeout_ms}};
  for (const auto& t : timeouts) {
    DWORD ms = static_cast<DWORD>(t.ms);
    InternetSetOptionA(handle, t.option, &ms, sizeof ms);
  }
}

// WinInet tells the phases of a request here, on the worker's own thread.
void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, void*, DWORD) {
  auto* clocks = reinterpret_cast<RequestClocks*>(context);
  if (!clocks) return;
  switch (status) {
    case INTERNET_STATUS_RESOLVING_NAME:
    case INTERNET_STATUS_CONNECTING_TO_SERVER:
      clocks->Enter(RequestClocks::Phase::kConnecting);
      break;
    case INTERNET_STATUS_SENDING_REQUEST:
      clocks->Enter(RequestClocks::Phase::kSending);
      break;
    case INTERNET_STATUS_REQUEST_SENT:
    case INTERNET_STATUS_RECEIVING_RESPONSE:
    case INTERNET_STATUS_RESPONSE_RECEIVED:
      clocks->Enter(RequestClocks::Phase::kReceiving);
      break;
    default:
      break;
  }
}

bool IsRedirect(DWORD status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// `location` read against the URL it came from; empty when it cannot be.
std::string Resolved(const std::string& base, const std::string& location) {
  DWORD size = 0;
  InternetCombineUrlA(base.c_str(), location.c_str(), nullptr, &size, 0);
  if (size == 0) return {};
  std::vector<char> url(size + 1);
  if (!InternetCombineUrlA(base.c_str(), location.c_str(), url.data(), &size, 0)) return {};
  return std::string(url.data(), size);
}

// The size of a reply's header block, its status line included, as WinInet
// keeps it.
size_t HeaderBytes(HINTERNET http) {
  DWORD size = 0;
  HttpQueryInfoA(http, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &size, nullptr);
  return size;
}

// A header's value, or empty.
std::string HeaderValue(HINTERNET http, DWORD query) {
  DWORD size = 0;
  HttpQueryInfoA(http, query, nullptr, &size, nullptr);
  if (size == 0) return {};
  std::vector<char> text(size + 1);
  if (!HttpQueryInfoA(http, query, text.data(), &size, nullptr)) return {};
  return std::string(text.data(), size);
}

// Why the reply's header block is refused, or empty. WinInet (Wine's) keeps
// only the first 4095 bytes of a longer line, so a line that long may have
// been cut: it is refused, as on the Linux build, rather than read as another
// value.
std::string HeaderRefusal(HINTERNET http) {
  if (HeaderBytes(http) > kMaxHeaderBytes) return HeaderTooLarge();
  const std::string block = HeaderValue(http, HTTP_QUERY_RAW_HEADERS_CRLF);
  for (size_t start = 0; start < block.size();) {
    size_t end = block.find("\r\n", start);
    if (end == std::string::npos) end = block.size();
    if (end - start > kMaxHeaderLineBytes) return HeaderLineTooLong();
    start = end + 2;
  }
  return {};
}

// The body's length as the reply announces it, or -1 when it announces none
// or sends its body in chunks (whose framing then counts, not the length).
long long AnnouncedLength(HINTERNET http) {
  std::string coding = HeaderValue(http, HTTP_QUERY_TRANSFER_ENCODING);
  for (char& c : coding) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (coding.find("chunked") != std::string::npos) return -1;
  const std::string length = HeaderValue(http, HTTP_QUERY_CONTENT_LENGTH);
  if (length.empty() || length.find_first_not_of("0123456789") != std::string::npos || length.size() > 18) return -1;
  return std::stoll(length);
}

// Sent with a request whose certificate is checked here, so that no later
// request reuses its connection without a handshake of its own.
constexpr char kCloseConnection[] = "Connection: close\r\n";

// WinInet (Wine's) keeps the first chain a host and port showed, for the whole
// process, and reports it for every later connection there, whatever
// certificate that one showed; it drops it only when a connection there fails
// its own check. This request, with its checks on, fails so against a private
// authority and leaves the next connection's chain to be kept. Its outcome does
// not count: the request that follows is checked either way.
void ForgetKeptChain(HINTERNET connection, const std::string& object, const FetchOptions& options) {
  const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_AUTO_REDIRECT |
                      INTERNET_FLAG_SECURE | INTERNET_FLAG_NO_UI;
  Internet probe(HttpOpenRequestA(connection, "HEAD", object.c_str(), "HTTP/1.1", nullptr, nullptr, flags, 0));
  if (!probe) return;
  SetTimeouts(probe.get(), options);
  HttpSendRequestA(probe.get(), kCloseConnection, static_cast<DWORD>(-1L), nullptr, 0);
}

// One hop of a request; returns why it failed, or success. `next` is set to
// where a redirect leads, and left empty when this reply is the answer (its
// body then read into the outcome).
Status RunHop(Request& request, HINTERNET root, const std::string& hop_url, HCERTSTORE authorities, std::string* next) {
  FetchOutcome& outcome = request.outcome;
  UrlParts url;
  if (std::string why = CrackUrl(hop_url, &url); !why.empty()) return FetchFailure(why);
  auto context = reinterpret_cast<DWORD_PTR>(&request.clocks);
  request.clocks.Enter(RequestClocks::Phase::kConnecting);
  Internet connection(InternetConnectA(root, url.host.c_str(), url.port, url.user.empty() ? nullptr : url.user.c_str(),
                                       url.user.empty() ? nullptr : url.password.c_str(), INTERNET_SERVICE_HTTP, 0,
                                       context));
  if (!connection) return WinInetStatus("InternetConnectA");
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_AUTO_REDIRECT;
  if (url.secure) flags |= INTERNET_FLAG_SECURE;
  Internet http(
      HttpOpenRequestA(connection.get(), "GET", url.object.c_str(), "HTTP/1.1", nullptr, nullptr, flags, context));
  if (!http) return WinInetStatus("HttpOpenRequestA");
  // Child handles take the root's time-outs on Windows, but not under Wine.
  SetTimeouts(http.get(), request.options);
  const bool own_check = authorities && url.secure;
  if (own_check) {
    ForgetKeptChain(connection.get(), url.object, request.options);
    if (!HttpAddRequestHeadersA(http.get(), kCloseConnection, static_cast<DWORD>(-1L), HTTP_ADDREQ_FLAG_ADD)) {
      return WinInetStatus("HttpAddRequestHeadersA");
    }
    // WinInet would refuse a private authority (and, on Wine, a name it cannot
    // match); those checks are made below, before any byte of the reply is used.
    DWORD security = 0;
    DWORD size = sizeof security;
    InternetQueryOptionA(http.get(), INTERNET_OPTION_SECURITY_FLAGS, &security, &size);
    security |=
        SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_REVOCATION | SECURITY_FLAG_IGNORE_CERT_CN_INVALID;
    InternetSetOptionA(http.get(), INTERNET_OPTION_SECURITY_FLAGS, &security, sizeof security);
  }
  if (!HttpSendRequestA(http.get(), request.headers.c_str(), static_cast<DWORD>(request.headers.size()), nullptr, 0)) {
    return WinInetStatus("HttpSendRequestA");
  }
  request.clocks.Enter(RequestClocks::Phase::kReceiving);
  if (own_check) {
    if (std::string why = ChainRefusal(http.get(), authorities, url.host); !why.empty()) {
      return FetchFailure(why, Status::Code::kUntrusted);
    }
  }
  if (std::string why = HeaderRefusal(http.get()); !why.empty()) return FetchFailure(why, Status::Code::kBadData);
  DWORD status = 0;
  DWORD size = sizeof status;
  if (HttpQueryInfoA(http.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr)) {
    outcome.http_status = static_cast<int>(status);
  }
  if (IsRedirect(status)) {
    std::string location = HeaderValue(http.get(), HTTP_QUERY_LOCATION);
    if (!location.empty()) {
      std::string target = Resolved(hop_url, location);
      if (target.empty()) return FetchFailure("the redirect to " + location + " cannot be followed");
      *next = target;
      return Status::Ok();
    }
  }
  // The announced length is the body, as HTTP frames it and libcurl reads
  // it: bytes past it are no part of this reply, and fewer is a cut-off body.
  const long long announced = AnnouncedLength(http.get());
  char block[kReadBlock];
  DWORD read = 0;
  for (;;) {
    DWORD want = kReadBlock;
    if (announced >= 0) {
      const auto left = static_cast<unsigned long long>(announced) - outcome.body.size();
      if (left == 0) return Status::Ok();
      if (left < want) want = static_cast<DWORD>(left);
    }
    if (!InternetReadFile(http.get(), block, want, &read)) {
      const Status failed = WinInetStatus("InternetReadFile");
      return failed.Because(failed.reason() + ": the body ends after " + std::to_string(outcome.body.size()) +
                            " bytes");
    }
    request.clocks.Enter(RequestClocks::Phase::kReceiving);
    if (read == 0) {
      if (announced < 0) return Status::Ok();
      return FetchFailure(BodyCutShort(outcome.body.size(), static_cast<unsigned long long>(announced)));
    }
    if (read > request.options.max_body_bytes - outcome.body.size()) {
      outcome.body.clear();
      return FetchFailure(BodyTooLarge(request.options.max_body_bytes), Status::Code::kTooLarge);
    }
    outcome.body.append(block, read);
  }
}

// The request's hops, redirects followed up to the limit; returns why it
// failed, or success. What arrived of the body is in the outcome either way.
Status RunRequest(Request& request, const std::string& first_url) {
  CertificateStore authorities(request.options.ca_file.empty() ? nullptr : LoadAuthorities(request.options.ca_file));
  if (!request.options.ca_file.empty() && !authorities.get()) {  // never fall back to other trust
    return FetchFailure("no certificate can be read from the authorities file " + request.options.ca_file,
                        Status::Code::kUntrusted);
  }
  Internet root(InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!root) return WinInetStatus("InternetOpenA");
  SetTimeouts(root.get(), request.options);
  InternetSetStatusCallbackA(root.get(), &OnStatus);
  std::string url = first_url;
  for (int redirects = 0;; ++redirects) {
    std::string next;
    Status hop = RunHop(request, root.get(), url, authorities.get(), &next);
    if (!hop.ok() || next.empty()) return hop;
    if (redirects == kMaxRedirects) return FetchFailure(TooManyRedirects(), Status::Code::kTooManyRedirects);
    url = next;
  }
}

}  // namespace

void PrepareHttpGet() {}

FetchOutcome HttpGet(const Utf8Url& url, const std::string& headers, const FetchOptions& options,
                     RequestClocks& clocks) {
  FetchOutcome outcome;
  Request request{headers, options, clocks, outcome};
  outcome.status = RunRequest(request, url.value);
  return outcome;
}
