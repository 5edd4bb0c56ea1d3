// What both HTTP back-ends of FetchUrl share: the request headers, the trimmed
// URL and the outcome of a failed fetch.
#include "platform/fetch.h"

namespace {

constexpr char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; SV1; .NET CLR 2.0.50727) VududAROR";
constexpr char kAccept[] =
    "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*";

// `url` without the "user:password@" of its authority, if it has one.
std::string WithoutCredentials(const std::string& url) {
  size_t scheme_end = url.find("://");
  if (scheme_end == std::string::npos) return url;
  size_t authority = scheme_end + 3;
  size_t authority_end = url.find_first_of("/?#", authority);
  if (authority_end == std::string::npos) authority_end = url.size();
  size_t at = url.rfind('@', authority_end == 0 ? 0 : authority_end - 1);
  if (at == std::string::npos || at < authority) return url;
  return url.substr(0, authority) + url.substr(at + 1);
}

}  // namespace

std::string BuildRequestHeaders(const std::string& url, const std::string& caller_headers) {
  std::string text = caller_headers;
  auto add = [&](const char* name, const std::string& value) {
    if (text.find(std::string(name) + ": ") == std::string::npos) text += std::string(name) + ": " + value + "\r\n";
  };
  add("User-Agent", kUserAgent);
  add("Accept", kAccept);
  // The Referer never carries the URL's user name or password: headers travel
  // on to every host a redirect leads to.
  add("Referer", WithoutCredentials(url));
  add("Accept-Language", "zh-cn");
  return text;
}

Text TrimmedUrl(const Text& url) {
  size_t start = url.find_first_not_of(" \t\r\n\v\f");
  return start == Text::npos ? Text() : url.substr(start);
}

FetchOutcome FailedFetch(std::string why) { return FetchOutcome{{}, 0, std::move(why)}; }

std::string TooManyRedirects() {
  return "more than " + std::to_string(kMaxRedirects) + " redirects: the request was given up";
}

std::string BodyTooLarge(size_t limit) {
  return "the reply is larger than " + std::to_string(limit) + " bytes, too large for a pool: the transfer was stopped";
}

Bytes FetchUrl(const Text& url, const FetchOptions& options) { return FetchUrlOutcome(url, options).body; }
