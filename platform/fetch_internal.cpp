// What the parts of FetchUrl share (fetch_internal.h): the URL as it is
// requested, the request headers, and the reasons of failed fetches.
#include "platform/fetch_internal.h"

#include "platform/encoding.h"

namespace {

constexpr char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; SV1; .NET CLR 2.0.50727) VududAROR";
constexpr char kAccept[] =
    "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*";

// Where the authority of `url` begins and ends (its path, query or fragment
// begin there); both 0 without a "scheme://".
struct Authority {
  size_t begin = 0, end = 0;
};

Authority AuthorityOf(const std::string& url) {
  size_t scheme_end = url.find("://");
  if (scheme_end == std::string::npos) return {};
  size_t begin = scheme_end + 3;
  size_t end = url.find_first_of("/?#", begin);
  return {begin, end == std::string::npos ? url.size() : end};
}

}  // namespace

Utf8Url RequestUrl(const Text& trimmed_gbk_url) {
  // The host stays as it is: %XX has no meaning there.
  const std::string utf8 = GbkToUtf8(trimmed_gbk_url);
  const size_t authority_end = AuthorityOf(utf8).end;
  std::string escaped = utf8.substr(0, authority_end);
  for (size_t i = authority_end; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x80) {
      escaped += static_cast<char>(byte);
      continue;
    }
    constexpr char kHex[] = "0123456789ABCDEF";
    escaped += '%';
    escaped += kHex[byte >> 4];
    escaped += kHex[byte & 0xF];
  }
  return Utf8Url{escaped};
}

std::string WithoutCredentials(const std::string& url) {
  const Authority authority = AuthorityOf(url);
  if (authority.end == 0) return url;
  size_t at = url.rfind('@', authority.end - 1);
  if (at == std::string::npos || at < authority.begin) return url;
  return url.substr(0, authority.begin) + url.substr(at + 1);
}

std::string BuildRequestHeaders(const Utf8Url& url, const std::string& caller_headers) {
  std::string text = caller_headers;
  auto add = [&](const char* name, const std::string& value) {
    if (text.find(std::string(name) + ": ") == std::string::npos) text += std::string(name) + ": " + value + "\r\n";
  };
  add("User-Agent", kUserAgent);
  add("Accept", kAccept);
  // The Referer never carries the URL's user name or password: headers travel
  // on to every host a redirect leads to.
  add("Referer", WithoutCredentials(url.value));
  add("Accept-Language", "zh-cn");
  return text;
}

Text TrimmedUrl(const Text& url) {
  size_t start = url.find_first_not_of(" \t\r\n\v\f");
  return start == Text::npos ? Text() : url.substr(start);
}

Status FetchFailure(std::string why, Status::Code code) { return Status::Failure(code, std::move(why)); }

FetchOutcome FailedFetch(std::string why, Status::Code code) {
  return FetchOutcome{{}, 0, FetchFailure(std::move(why), code)};
}

std::string TooManyRedirects() {
  return "more than " + std::to_string(kMaxRedirects) + " redirects: the request was given up";
}

std::string BodyTooLarge(size_t limit) {
  return "the reply is larger than " + std::to_string(limit) + " bytes, too large for a pool: the transfer was stopped";
}

std::string HeaderTooLarge() {
  return "the reply's header is larger than " + std::to_string(kMaxHeaderBytes) + " bytes: the request was given up";
}

std::string HeaderLineTooLong() {
  return "a line of the reply's header is longer than " + std::to_string(kMaxHeaderLineBytes) +
         " bytes: the request was given up";
}

std::string BodyCutShort(size_t received, unsigned long long announced) {
  return "the body ends after " + std::to_string(received) + " of the " + std::to_string(announced) +
         " bytes announced";
}

std::string BodyCutBeforeLastChunk(size_t received) {
  return "the body ends after " + std::to_string(received) + " bytes, before the last of its chunks";
}

std::string ChunkLinesUnreadable(size_t received, const std::string& detail) {
  return "the body's chunk lines cannot be read after " + std::to_string(received) + " bytes: " + detail;
}
