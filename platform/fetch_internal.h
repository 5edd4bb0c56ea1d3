// What the parts of FetchUrl share and the board never sees: the URL as the
// HTTP side takes it, the request headers, and the reasons of failed fetches.
#pragma once

#include <cstddef>
#include <string>

#include "platform/fetch.h"

// A URL as the HTTP back-ends take it: UTF-8, never the program's GBK text,
// with every byte past 0x7F of its path and query written as %XX, so that
// both HTTP libraries send the same ASCII bytes.
struct Utf8Url {
  std::string value;
};

// The program's GBK `url`, already trimmed, as the HTTP side takes it.
Utf8Url RequestUrl(const Text& trimmed_gbk_url);

// `url` without the white space in front of it, as it is requested and sent as
// the Referer; empty when nothing else is left.
Text TrimmedUrl(const Text& url);

// `url` without the "user:password@" of its authority, if it has one.
std::string WithoutCredentials(const std::string& url);

// Request headers as the program sends them for `url`: each of User-Agent,
// Accept, Referer and Accept-Language is added only when `caller_headers`
// lacks it. Lines end in CR LF.
std::string BuildRequestHeaders(const Utf8Url& url, const std::string& caller_headers = {});

// A fetch that failed before or without a reply, and the failure alone; the
// front names the operation and the URL.
Status FetchFailure(std::string why, Status::Code code = Status::Code::kNetwork);
FetchOutcome FailedFetch(std::string why, Status::Code code = Status::Code::kNetwork);
// Redirects followed in one fetch, at most; one more fails it.
constexpr int kMaxRedirects = 10;
// The reasons of a fetch that met more redirects than that, or a body longer
// than `limit` bytes (whose code is kTooLarge).
std::string TooManyRedirects();
std::string BodyTooLarge(size_t limit);
// The longest header block of a reply taken, its status line included, and
// the longest line in it, without its CR LF (WinInet cuts longer lines); a
// reply past either fails the request with that reason (code kTooLarge).
constexpr size_t kMaxHeaderBytes = 65536;
constexpr size_t kMaxHeaderLineBytes = 4094;
std::string HeaderTooLarge();
std::string HeaderLineTooLong();
// The reason of a body that ended before the length its reply announced; the
// bytes received are kept.
std::string BodyCutShort(size_t received, unsigned long long announced);
// The reasons of a chunked body that ended before its last chunk, or whose
// chunk lines the HTTP stack could not read (`detail` its words); the bytes
// received are kept.
std::string BodyCutBeforeLastChunk(size_t received);
std::string ChunkLinesUnreadable(size_t received, const std::string& detail);
