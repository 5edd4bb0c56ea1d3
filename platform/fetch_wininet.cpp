// FetchUrl over WinInet on a worker thread, while the calling thread waits in
// MsgWaitForMultipleObjects and dispatches its window messages. With an
// authorities file the server's chain is checked here, against that file
// alone, with CertGetCertificateChain and CertVerifyCertificateChainPolicy;
// without one WinInet checks it against the system's trust.
#include <windows.h>
// After windows.h, which they need.
#include <wincrypt.h>
#include <wininet.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "platform/fetch.h"
#include "platform/read_file.h"
#include "platform/wide_text_win32.h"

namespace {

constexpr DWORD kReadBlock = 1024;
constexpr DWORD kSleepBetweenBatchesMs = 10;

std::atomic<int> in_flight{0};

// The request record. The caller keeps one reference and the worker another,
// so an abandoned worker never touches anything the caller still uses.
struct Request {
  std::string url;
  std::string headers;
  FetchOptions options;
  FetchOutcome outcome;
};

// "CALL failed: WinInet error N (the system's text for it)", on one line.
std::string Failure(const char* call, DWORD code = GetLastError()) {
  std::string text = std::string(call) + " failed: WinInet error " + std::to_string(code);
  char message[256] = "";
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
                                GetModuleHandleA("wininet.dll"), code, 0, message, sizeof message, nullptr);
  std::string said(message, length);
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == ' ' || said.back() == '.')) {
    said.pop_back();
  }
  for (char& c : said) c = c == '\r' || c == '\n' ? ' ' : c;
  return said.empty() ? text : text + " (" + said + ")";
}

class Internet {
 public:
  explicit Internet(HINTERNET h) : h_(h) {}
  ~Internet() {
    if (h_) InternetCloseHandle(h_);
  }
  Internet(const Internet&) = delete;
  Internet& operator=(const Internet&) = delete;
  HINTERNET get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HINTERNET h_;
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
    return "the URL cannot be read: " + Failure("InternetCrackUrlA");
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

class CertificateStore {
 public:
  explicit CertificateStore(HCERTSTORE h) : h_(h) {}
  ~CertificateStore() {
    if (h_) CertCloseStore(h_, 0);
  }
  CertificateStore(const CertificateStore&) = delete;
  CertificateStore& operator=(const CertificateStore&) = delete;
  HCERTSTORE get() const { return h_; }

 private:
  HCERTSTORE h_;
};

// The certificates of a PEM file, in a store of their own; null when the file
// cannot be read or holds none.
HCERTSTORE LoadAuthorities(const std::string& path) {
  std::string pem;
  if (ReadWholeFile(path, &pem) != FileRead::kOk) return nullptr;
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
  if (!store) return nullptr;
  static const std::string kEnd = "-----END CERTIFICATE-----";
  int added = 0;
  for (size_t begin = pem.find("-----BEGIN CERTIFICATE-----"); begin != std::string::npos;
       begin = pem.find("-----BEGIN CERTIFICATE-----", begin + 1)) {
    size_t end = pem.find(kEnd, begin);
    if (end == std::string::npos) break;
    std::string block = pem.substr(begin, end + kEnd.size() - begin);
    DWORD size = 0;
    if (!CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER, nullptr,
                              &size, nullptr, nullptr)) {
      continue;
    }
    std::vector<BYTE> der(size);
    if (CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER, der.data(),
                             &size, nullptr, nullptr) &&
        CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size, CERT_STORE_ADD_USE_EXISTING,
                                         nullptr)) {
      ++added;
    }
  }
  if (added == 0) {
    CertCloseStore(store, 0);
    return nullptr;
  }
  return store;
}

// The trouble a chain may have when it ends at a private authority that the
// system does not trust: that root, and revocation that cannot be checked.
constexpr DWORD kAcceptedChainErrors =
    CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION;

// Empty when the certificate the server showed chains to one of `authorities`,
// is within its dates and names `host`; else why it is refused.
std::string ChainRefusal(HINTERNET request, HCERTSTORE authorities, const std::string& host) {
  PCCERT_CHAIN_CONTEXT served = nullptr;
  DWORD size = sizeof served;
  if (!InternetQueryOptionA(request, INTERNET_OPTION_SERVER_CERT_CHAIN_CONTEXT, &served, &size) || !served) {
    return "the server's certificate cannot be had: " + Failure("InternetQueryOptionA");
  }
  std::unique_ptr<const CERT_CHAIN_CONTEXT, decltype(&CertFreeCertificateChain)> served_owner(
      served, &CertFreeCertificateChain);
  if (served->cChain == 0 || served->rgpChain[0]->cElement == 0) return "the server showed no certificate";
  PCCERT_CONTEXT leaf = served->rgpChain[0]->rgpElement[0]->pCertContext;

  // What the server sent beside its certificate, and the given authorities.
  CertificateStore candidates(CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr));
  if (!candidates.get() || !CertAddStoreToCollection(candidates.get(), authorities, 0, 0)) {
    return "the certificate store cannot be made";
  }
  if (leaf->hCertStore) CertAddStoreToCollection(candidates.get(), leaf->hCertStore, 0, 0);

  LPSTR server_auth = const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH);
  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof para;
  para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  para.RequestedUsage.Usage.cUsageIdentifier = 1;
  para.RequestedUsage.Usage.rgpszUsageIdentifier = &server_auth;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  if (!CertGetCertificateChain(nullptr, leaf, nullptr, candidates.get(), &para, 0, nullptr, &chain) || !chain) {
    return "the server's certificate chain cannot be built";
  }
  std::unique_ptr<const CERT_CHAIN_CONTEXT, decltype(&CertFreeCertificateChain)> chain_owner(chain,
                                                                                             &CertFreeCertificateChain);
  if (chain->cChain == 0 || chain->rgpChain[0]->cElement == 0) return "the server's certificate chain is empty";
  DWORD trouble = chain->TrustStatus.dwErrorStatus & ~kAcceptedChainErrors;
  if (trouble == CERT_TRUST_IS_PARTIAL_CHAIN) return "the server's certificate was not issued by the authorities file";
  if (trouble & CERT_TRUST_IS_NOT_TIME_VALID) return "the server's certificate is outside its dates";
  if (trouble) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%lx", static_cast<unsigned long>(trouble));
    return std::string("the server's certificate chain is not valid (trust error ") + hex + ")";
  }
  const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
  PCCERT_CONTEXT root = simple->rgpElement[simple->cElement - 1]->pCertContext;
  PCCERT_CONTEXT known =
      CertFindCertificateInStore(authorities, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, root, nullptr);
  // It may end somewhere else, even at a root the system trusts.
  if (!known) return "the server's certificate was not issued by the authorities file";
  CertFreeCertificateContext(known);

  std::wstring server_name = WideFromUtf8(host);
  SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
  ssl.cbSize = sizeof ssl;
  ssl.dwAuthType = AUTHTYPE_SERVER;
  ssl.fdwChecks = SECURITY_FLAG_IGNORE_UNKNOWN_CA;  // the root is the given one, checked above
  ssl.pwszServerName = server_name.data();
  CERT_CHAIN_POLICY_PARA policy{};
  policy.cbSize = sizeof policy;
  policy.dwFlags = CERT_CHAIN_POLICY_IGNORE_ALL_REV_UNKNOWN_FLAGS;
  policy.pvExtraPolicyPara = &ssl;
  CERT_CHAIN_POLICY_STATUS status{};
  status.cbSize = sizeof status;
  if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status)) {
    return "the server's certificate cannot be checked";
  }
  if (status.dwError == static_cast<DWORD>(CERT_E_CN_NO_MATCH)) return "the server's certificate is not for " + host;
  if (status.dwError == static_cast<DWORD>(CERT_E_EXPIRED)) return "the server's certificate is outside its dates";
  if (status.dwError != 0) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lx", static_cast<unsigned long>(status.dwError));
    return std::string("the server's certificate fails the SSL policy (") + hex + ")";
  }
  return {};
}

// The URL the reply came from, after any redirects.
bool FinalUrl(HINTERNET request, UrlParts* out) {
  DWORD size = 0;
  InternetQueryOptionA(request, INTERNET_OPTION_URL, nullptr, &size);
  if (size == 0) return false;
  std::vector<char> url(size + 1);
  if (!InternetQueryOptionA(request, INTERNET_OPTION_URL, url.data(), &size)) return false;
  return CrackUrl(std::string(url.data()), out).empty();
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

// The request's steps; returns why it failed, or empty. What arrived of the
// body is in `outcome` either way.
std::string RunRequest(const Request& request, FetchOutcome& outcome) {
  UrlParts url;
  if (std::string why = CrackUrl(request.url, &url); !why.empty()) return why;
  CertificateStore authorities(request.options.ca_file.empty() ? nullptr : LoadAuthorities(request.options.ca_file));
  if (!request.options.ca_file.empty() && !authorities.get()) {  // never fall back to other trust
    return "no certificate can be read from the authorities file " + request.options.ca_file;
  }

  Internet root(InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!root) return Failure("InternetOpenA");
  SetTimeouts(root.get(), request.options);
  Internet connection(InternetConnectA(root.get(), url.host.c_str(), url.port,
                                       url.user.empty() ? nullptr : url.user.c_str(),
                                       url.user.empty() ? nullptr : url.password.c_str(), INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) return Failure("InternetConnectA");
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP |
                INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS;
  if (url.secure) flags |= INTERNET_FLAG_SECURE;
  Internet http(HttpOpenRequestA(connection.get(), "GET", url.object.c_str(), "HTTP/1.1", nullptr, nullptr, flags, 0));
  if (!http) return Failure("HttpOpenRequestA");
  // Child handles take the root's time-outs on Windows, but not under Wine.
  SetTimeouts(http.get(), request.options);
  if (authorities.get()) {
    // WinInet would refuse a private authority (and, on Wine, a name it cannot
    // match); those checks are made below, before any byte of the body is read.
    DWORD security = 0;
    DWORD size = sizeof security;
    InternetQueryOptionA(http.get(), INTERNET_OPTION_SECURITY_FLAGS, &security, &size);
    security |=
        SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_REVOCATION | SECURITY_FLAG_IGNORE_CERT_CN_INVALID;
    InternetSetOptionA(http.get(), INTERNET_OPTION_SECURITY_FLAGS, &security, sizeof security);
  }
  if (!HttpSendRequestA(http.get(), request.headers.c_str(), static_cast<DWORD>(request.headers.size()), nullptr, 0)) {
    return Failure("HttpSendRequestA");
  }
  if (authorities.get()) {
    UrlParts final_url;
    if (!FinalUrl(http.get(), &final_url)) return "the URL of the reply cannot be had";
    if (final_url.secure) {
      if (std::string why = ChainRefusal(http.get(), authorities.get(), final_url.host); !why.empty()) return why;
    }
  }
  DWORD status = 0;
  DWORD size = sizeof status;
  if (HttpQueryInfoA(http.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr)) {
    outcome.http_status = static_cast<int>(status);
  }
  char block[kReadBlock];
  DWORD read = 0;
  for (;;) {
    if (!InternetReadFile(http.get(), block, kReadBlock, &read)) {
      return Failure("InternetReadFile") + ": the body ends after " + std::to_string(outcome.body.size()) + " bytes";
    }
    if (read == 0) return {};
    outcome.body.append(block, read);
  }
}

DWORD WINAPI Worker(void* parameter) {
  std::unique_ptr<std::shared_ptr<Request>> request(static_cast<std::shared_ptr<Request>*>(parameter));
  Request& r = **request;
  r.outcome.error = RunRequest(r, r.outcome);
  --in_flight;
  return 0;
}

// Takes every queued message of the thread and dispatches it. A WM_QUIT is
// kept back and its exit code returned, for the caller to post again once the
// wait has ended.
std::optional<WPARAM> DispatchQueuedMessages() {
  std::optional<WPARAM> quit;
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit = message.wParam;
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return quit;
}

}  // namespace

FetchOptions FetchOptions::FromEnvironment() {
  FetchOptions options;
  DWORD size = GetEnvironmentVariableW(L"LIMITUP_CA_FILE", nullptr, 0);
  if (size > 0) {
    std::wstring path(size, L'\0');
    size = GetEnvironmentVariableW(L"LIMITUP_CA_FILE", path.data(), size);
    path.resize(size);
    options.ca_file = Utf8FromWide(path);
  }
  return options;
}

int FetchesInFlight() { return in_flight.load(); }

FetchOutcome FetchUrlOutcome(const Text& url, const FetchOptions& options, const std::function<void()>& while_waiting) {
  Text trimmed = TrimmedUrl(url);
  if (trimmed.empty()) return FailedFetch("the URL is empty");
  auto request = std::make_shared<Request>();
  request->url = trimmed;
  request->headers = BuildRequestHeaders(request->url);
  request->options = options;

  auto worker_reference = std::make_unique<std::shared_ptr<Request>>(request);
  ++in_flight;
  HANDLE worker = CreateThread(nullptr, 0, &Worker, worker_reference.get(), 0, nullptr);
  if (!worker) {
    --in_flight;
    return FailedFetch("the worker thread could not be started");
  }
  worker_reference.release();  // the worker owns it now
  if (while_waiting) while_waiting();

  // Every message that reaches the thread, timers and paints included, starts
  // a new wait.
  bool finished = false;
  std::optional<WPARAM> quit;
  for (;;) {
    DWORD woke =
        MsgWaitForMultipleObjects(1, &worker, FALSE, static_cast<DWORD>(options.quiet_wait_timeout_ms), QS_ALLINPUT);
    if (woke == WAIT_OBJECT_0) {
      finished = true;
      break;
    }
    if (woke != WAIT_OBJECT_0 + 1) break;  // a whole wait without the worker or a message: give up
    quit = DispatchQueuedMessages();
    // The program is ending (its window was closed during the wait): the
    // handler resumes to nothing, as on every desktop, rather than writing a
    // table whose window is gone once a slow reply arrives.
    if (quit) break;
    Sleep(kSleepBetweenBatchesMs);
  }
  CloseHandle(worker);
  if (quit) {
    PostQuitMessage(static_cast<int>(*quit));
    return FailedFetch("the program is quitting: the wait ended");
  }
  if (finished) return std::move(request->outcome);
  return FailedFetch("no input or window message for " + std::to_string(options.quiet_wait_timeout_ms) +
                     " ms: the wait gave up");
}
