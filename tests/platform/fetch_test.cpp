// FetchUrl against a plain HTTP server on 127.0.0.1 that records the request
// bytes: what the program sends, and which replies give which bytes. Shared by
// both builds.
#include "platform/fetch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "platform/fetch_internal.h"
#include "tests/platform/quick_fetch.h"
#include "tests/support/raw_http_server.h"

namespace {

using Reply = RawHttpServer::Reply;

std::vector<std::string> HeaderNames(const std::string& request) {
  std::vector<std::string> names;
  size_t pos = request.find("\r\n") + 2;
  while (pos < request.size()) {
    size_t end = request.find("\r\n", pos);
    if (end == pos || end == std::string::npos) break;
    names.push_back(request.substr(pos, request.find(':', pos) - pos));
    pos = end + 2;
  }
  return names;
}

// The URL is the program's GBK text; the request carries it in UTF-8, every
// byte past 0x7F of the path and query escaped, on both builds alike.
TEST(FetchUrl, SendsTheProgramsRequest) {
  struct Case {
    const char* name;
    std::string path;    // as the program holds it
    std::string target;  // as the request line and the Referer carry it
  } cases[] = {
      {"the pool's path", "/api/pool/detail?pool_name=limit_up", "/api/pool/detail?pool_name=limit_up"},
      // 池 in the path and 涨停 in the query: GBK B3 D8, D5 C7 CD A3; UTF-8 E6 B1 A0, E6 B6 A8 E5 81 9C.
      {"Chinese in the path and the query", "/\xb3\xd8?n=\xd5\xc7\xcd\xa3", "/%E6%B1%A0?n=%E6%B6%A8%E5%81%9C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawHttpServer server([](const std::string&) { return RawHttpServer::Response(200, "ok"); });
    EXPECT_EQ(FetchUrl("   " + server.url(c.path), Quick()), "ok");
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string request = server.requests()[0];
    EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET " + c.target + " HTTP/1.1");
    EXPECT_EQ(HeaderNames(request),
              (std::vector<std::string>{"Host", "User-Agent", "Accept", "Referer", "Accept-Language"}));
    EXPECT_NE(request.find("\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; SV1; .NET CLR "
                           "2.0.50727) VududAROR\r\n"),
              std::string::npos);
    EXPECT_NE(request.find("\r\nAccept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
                           "application/x-shockwave-flash, application/vnd.ms-excel, application/vnd.ms-powerpoint, "
                           "application/msword, */*\r\n"),
              std::string::npos);
    EXPECT_NE(request.find("\r\nReferer: " + server.url(c.target) + "\r\n"), std::string::npos) << request;
    EXPECT_NE(request.find("\r\nAccept-Language: zh-cn\r\n"), std::string::npos);
  }
}

TEST(FetchUrl, TheWorkWhileWaitingRunsOnceOnTheCallersThreadBeforeTheReply) {
  std::promise<void> worked;
  std::shared_future<void> work_done = worked.get_future().share();
  RawHttpServer server([work_done](const std::string&) {
    bool before = work_done.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    return RawHttpServer::Response(200, before ? "after the work" : "the work never ran");
  });
  int runs = 0;
  std::thread::id ran_on;
  FetchOutcome outcome = FetchUrlOutcome(server.url(), Quick(), [&] {
    ++runs;
    ran_on = std::this_thread::get_id();
    worked.set_value();
  });
  EXPECT_EQ(outcome.body, "after the work");
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST(FetchUrl, HeadersAreAddedOnlyWhenMissing) {
  std::string text = BuildRequestHeaders(Utf8Url{"http://h/"}, "Accept: text/plain\r\n");
  EXPECT_EQ(text.find("Accept: image/gif"), std::string::npos);
  EXPECT_NE(text.find("User-Agent: "), std::string::npos);
}

TEST(FetchUrl, CredentialsGoToTheServerButNotIntoTheReferer) {
  // Asks for them, as a server does, keeping the connection for the answer
  // (WinInet sends it on the same connection, even one the server closes); a
  // client may also send them unasked.
  RawHttpServer server([](const std::string& request) {
    if (request.find("\r\nAuthorization: ") == std::string::npos) {
      return RawHttpServer::Response(401, "who?", "WWW-Authenticate: Basic realm=\"pool\"\r\n", true);
    }
    return RawHttpServer::Response(200, "ok");
  });
  std::string url = "http://trader:s3cret@127.0.0.1:" + std::to_string(server.port()) + "/x";
  FetchOutcome fetched = FetchUrlOutcome(url, Quick());
  EXPECT_EQ(fetched.body, "ok") << fetched.status.ToString();
  const std::vector<std::string> requests = server.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_NE(requests.back().find("Authorization: Basic dHJhZGVyOnMzY3JldA=="), std::string::npos);
  for (const std::string& request : requests) {
    EXPECT_EQ(request.find("s3cret"), std::string::npos);
    EXPECT_NE(request.find("Referer: http://127.0.0.1:"), std::string::npos);
  }
}

TEST(FetchUrl, BodiesWhateverTheStatus) {
  struct Case {
    const char* name;
    Reply reply;
    std::string body;
  } cases[] = {
      {"404 page", RawHttpServer::Response(404, "<html>not here</html>"), "<html>not here</html>"},
      {"204", {"HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n"}, ""},
      {"empty 200", RawHttpServer::Response(200, ""), ""},
      {"gzip sent anyway", RawHttpServer::Response(200, "\x1f\x8b\x08\x00zz", "Content-Encoding: gzip\r\n"),
       "\x1f\x8b\x08\x00zz"},
      {"chunked", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n"}, "abcde"},
      {"cut off part-way",
       {"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(300, 'x')},
       std::string(300, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawHttpServer server([&](const std::string&) { return c.reply; });
    EXPECT_EQ(FetchUrl(server.url("/"), Quick()), c.body);
  }
}

// A reply's framing is read by the same rules on both builds, each case with
// one result: the declared length is the body, a chunk size is read whatever
// its leading zeros, and a header line or block past its limit is refused with
// that reason, never cut short, taken for a body or for a shortage of memory.
TEST(FetchUrl, TheFramingOfAReplyIsReadAlikeOnBothBuilds) {
  const std::string ok = "HTTP/1.1 200 OK\r\n";
  const std::string chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
  const std::string line_too_long = "a line of the reply's header is longer than 4094 bytes: the request was given up";
  const std::string header_too_large = "the reply's header is larger than 65536 bytes: the request was given up";
  // A header line of `size` bytes, CR LF not counted.
  auto line = [](size_t size) { return "X-Padding: " + std::string(size - 11, 'p') + "\r\n"; };
  auto lines = [&](int count, size_t size) {
    std::string block;
    for (int i = 0; i < count; ++i) block += line(size);
    return block;
  };
  const std::string two_bytes = "Content-Length: 2\r\n\r\nok";
  struct Case {
    const char* name;
    std::string reply;
    std::string body;
    std::string reason;  // empty for a success
  } cases[] = {
      {"a body longer than its Content-Length",
       ok + "Content-Length: 5\r\nConnection: close\r\n\r\nhello, and more that no length announced", "hello", ""},
      {"a body shorter than its Content-Length", ok + "Content-Length: 12\r\n\r\nhello", "hello",
       "the body ends after 5 of the 12 bytes announced"},
      {"chunk sizes with leading zeros", chunked + "0003\r\nabc\r\n00000002\r\nde\r\n000\r\n\r\n", "abcde", ""},
      {"chunk extensions", chunked + "3;name=value\r\nabc\r\n2 ;x\r\nde\r\n0\r\n\r\n", "abcde", ""},
      {"a chunk size in capitals", chunked + "A\r\n0123456789\r\n0\r\n\r\n", "0123456789", ""},
      // Both stacks read the hexadecimal digits up to the first other character.
      {"a chunk size followed by a character that is no digit", chunked + "3g\r\nabc\r\n0\r\n\r\n", "abc", ""},
      {"chunk lines ending in LF alone", chunked + "3\nabc\n0\n\n", "abc", ""},
      {"a trailer after the last chunk", chunked + "3\r\nabc\r\n0\r\nX-Checksum: 1\r\n\r\n", "abc", ""},
      {"bytes after the last chunk", chunked + "3\r\nabc\r\n0\r\n\r\nno part of the body", "abc", ""},
      {"chunks and a Content-Length: the chunks frame the body",
       ok + "Transfer-Encoding: chunked\r\nContent-Length: 2\r\n\r\n3\r\nabc\r\n0\r\n\r\n", "abc", ""},
      {"a header line of 4094 bytes", ok + line(4094) + two_bytes, "ok", ""},
      {"a header line of 4095 bytes", ok + line(4095) + two_bytes, "", line_too_long},
      {"a header line of 1 MiB", ok + line(1 << 20) + two_bytes, "", line_too_long},
      {"a header block of 60,000 bytes", ok + lines(15, 4000) + two_bytes, "ok", ""},
      {"a header block of 1 MiB", ok + lines(256, 4000) + two_bytes, "", header_too_large},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawHttpServer server([&](const std::string&) { return Reply{c.reply}; });
    FetchOutcome fetched = FetchUrlOutcome(server.url("/"), Quick());
    EXPECT_EQ(fetched.body, c.body);
    EXPECT_EQ(fetched.status.reason(), c.reason);
  }
}

TEST(FetchUrl, AnEmptyBodyIsNoErrorAndKeepsItsStatus) {
  RawHttpServer server(
      [](const std::string&) { return Reply{"HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n"}; });
  FetchOutcome fetched = FetchUrlOutcome(server.url("/"), Quick());
  EXPECT_EQ(fetched.body, "");
  EXPECT_EQ(fetched.http_status, 204);
  EXPECT_TRUE(fetched.status.ok()) << fetched.status.ToString();
}

TEST(FetchUrl, AServerThatNeverAnswersEndsWithTheTimeOut) {
  RawHttpServer server([](const std::string&) { return Reply{"", true, 120000}; });
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FetchUrl(server.url("/"), Quick(500, 120000)), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start,
            std::chrono::seconds(60));  // the clock, not the silence, ended it
}

TEST(FetchUrl, CookiesSetByOneReplyGoBackOnTheNextCall) {
  RawHttpServer server([](const std::string& request) {
    if (request.find("GET /login") == 0)
      return RawHttpServer::Response(200, "in", "Set-Cookie: session=abc123; Path=/\r\n");
    return RawHttpServer::Response(200, "page");
  });
  FetchUrl(server.url("/login"), Quick());
  FetchUrl(server.url("/next"), Quick());
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_NE(server.requests()[1].find("Cookie: session=abc123"), std::string::npos);
}

// /hop/N answers 302 to /hop/N-1 (a relative Location), and /hop/0 with a body.
RawHttpServer::Reply Hops(const std::string& request) {
  int left = std::atoi(request.c_str() + std::string("GET /hop/").size());
  if (left == 0) return RawHttpServer::Response(200, "arrived");
  return RawHttpServer::Response(302, "", "Location: /hop/" + std::to_string(left - 1) + "\r\n");
}

TEST(FetchUrl, FollowsTenRedirectsAndGivesUpOnTheEleventh) {
  struct Case {
    int redirects;
    const char* body;
    const char* error;
  } cases[] = {
      {10, "arrived", ""},
      {11, "", "more than 10 redirects: the request was given up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.redirects);
    RawHttpServer server(&Hops);
    FetchOutcome fetched = FetchUrlOutcome(server.url("/hop/" + std::to_string(c.redirects)), Quick());
    EXPECT_EQ(fetched.body, c.body);
    EXPECT_EQ(fetched.status.reason(), c.error);
    EXPECT_EQ(server.requests().size(), 11u);  // the first request and ten redirects, never more
  }
}

TEST(FetchUrl, ARedirectLoopEndsWithAReasonAndLeavesNoWorker) {
  RawHttpServer server([](const std::string&) { return RawHttpServer::Response(302, "", "Location: /again\r\n"); });
  FetchOutcome fetched = FetchUrlOutcome(server.url("/again"), Quick());
  EXPECT_EQ(fetched.body, "");
  EXPECT_EQ(fetched.status.reason(), "more than 10 redirects: the request was given up");
  EXPECT_EQ(server.requests().size(), 11u);
  EXPECT_EQ(FetchesInFlight(), 0);  // the fetch was not abandoned: its worker counted itself out
}

// A pool is under 5 MB; a reply past 8 MiB is stopped as it arrives, not kept.
TEST(FetchUrl, AReplyLargerThanAPoolIsStoppedDuringTheTransfer) {
  const size_t limit = 8 * 1024 * 1024;
  const std::string too_large =
      "the reply is larger than 8388608 bytes, too large for a pool: the transfer was stopped";
  struct Case {
    const char* name;
    size_t sent;
    size_t announced;  // the Content-Length
    bool then_stalls;
    bool arrives;
  } cases[] = {
      {"exactly the limit", limit, limit, false, true},
      {"one byte more", limit + 1, limit + 1, false, false},
      {"a gigabyte announced, more than the limit sent, then silence", limit + 65536, 1u << 30, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string body(c.sent, 'x');
    RawHttpServer server([&](const std::string&) {
      return Reply{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(c.announced) + "\r\n\r\n" + body,
                   c.then_stalls, 240000};
    });
    auto start = std::chrono::steady_clock::now();
    FetchOutcome fetched = FetchUrlOutcome(server.url("/"), Quick(120000, 120000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));  // not the 120 s receive clock
    EXPECT_EQ(fetched.body.size(), c.arrives ? c.sent : 0u);  // sizes: the bodies are too long to print
    EXPECT_EQ(fetched.status.reason(), c.arrives ? "" : too_large);
    EXPECT_EQ(fetched.status.code(), c.arrives ? Status::Code::kOk : Status::Code::kTooLarge);
  }
}

// A failure names the fetch and the URL it was for, in UTF-8 and without the
// user name and password; the reason alone is the program's one line.
TEST(FetchUrl, AFailureIsAStatusNamingTheFetchAndItsUrl) {
  int closed_port;
  {
    RawHttpServer gone([](const std::string&) { return Reply{}; });
    closed_port = gone.port();
  }
  const std::string closed = "http://127.0.0.1:" + std::to_string(closed_port);
  struct Case {
    const char* name;
    std::string url;      // as the program holds it
    std::string subject;  // UTF-8
    Status::Code code;    // nothing listening is a failure of its own kind
  } cases[] = {
      {"nothing listens", "  " + closed + "/", closed + "/", Status::Code::kUnreachable},
      {"a user name and password", closed.substr(0, 7) + "trader:s3cret@" + closed.substr(7) + "/", closed + "/",
       Status::Code::kUnreachable},
      {"Chinese in the path", closed + "/\xb3\xd8", closed + "/\xe6\xb1\xa0", Status::Code::kUnreachable},
      {"no URL", "  ", "", Status::Code::kNetwork},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FetchOutcome fetched = FetchUrlOutcome(c.url, Quick());
    EXPECT_EQ(fetched.status.code(), c.code);
    EXPECT_EQ(fetched.status.operation(), "fetch");
    EXPECT_EQ(fetched.status.subject(), c.subject);
    EXPECT_NE(fetched.status.reason(), "");
    EXPECT_EQ(fetched.status.reason().find("s3cret"), std::string::npos);
  }
}

}  // namespace

// Chunk lines that the two HTTP stacks read each in its own way, and neither
// can be told otherwise: libcurl reads a size of at most 16 hexadecimal digits
// below 2^63 even with its transfer decoding off, and refuses other lines and a
// body cut before its last chunk; WinInet (Wine's) reads any run of digits
// into 32 bits, skips characters that are no digits, takes the end of the
// connection for the end of the body, and hands over only the decoded body, so
// nothing can check its lines. Where WinInet reads the body the server meant
// (sizes with many leading zeros), the Windows build takes a pool that the
// Linux build refuses; a body cut short or misread is refused by the reply's
// checks on either. The table pins each stack's reading.
TEST(FetchUrl, ChunkLinesThatTheTwoHttpStacksReadEachInItsOwnWay) {
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string too_long = "Too long hexadecimal number in chunked-encoding";
  const std::string illegal = "Illegal or missing hexadecimal sequence in chunked-encoding";
  auto unreadable = [](const std::string& detail) {
    return "the body's chunk lines cannot be read after 0 bytes: " + detail;
  };
  const std::string abc_then_end = "abc\r\n0\r\n\r\n";
  struct Case {
    const char* name;
    std::string chunks;
    std::string curl_body, curl_reason;
    std::string wininet_body;  // always read without a failure
  } cases[] = {
      {"17 digits, leading zeros, size 3", "00000000000000003\r\nabc\r\n0\r\n\r\n", "", unreadable(too_long), "abc"},
      {"40 digits, leading zeros, size 3", std::string(39, '0') + "3\r\nabc\r\n0\r\n\r\n", "", unreadable(too_long),
       "abc"},
      {"a size of 2^64 + 3", "10000000000000003\r\nabc\r\n0\r\n\r\n", "", unreadable(too_long), "abc"},
      {"a size of 2^63 + 3", "8000000000000003\r\nabc\r\n0\r\n\r\n", "", unreadable(illegal), "abc"},
      {"a size of 2^32 + 3", "100000003\r\n" + abc_then_end, abc_then_end,
       "the body ends after 10 bytes, before the last of its chunks", "abc"},
      {"a size larger than the body, then the end", "ff\r\nabc", "abc",
       "the body ends after 3 bytes, before the last of its chunks", "abc"},
      {"no last chunk", "3\r\nabc\r\n", "abc", "the body ends after 3 bytes, before the last of its chunks", "abc"},
      {"a size without a digit", "zz\r\nabc\r\n0\r\n\r\n", "", unreadable(illegal), ""},
      {"a negative size", "-3\r\nabc\r\n0\r\n\r\n", "", unreadable(illegal), "abc"},
  };
  const bool curl = std::string_view(LIMITUP_HTTP_STACK) == "libcurl";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawHttpServer server([&](const std::string&) { return Reply{chunked + c.chunks}; });
    FetchOutcome fetched = FetchUrlOutcome(server.url("/"), Quick());
    EXPECT_EQ(fetched.body, curl ? c.curl_body : c.wininet_body);
    EXPECT_EQ(fetched.status.reason(), curl ? c.curl_reason : "");
  }
}
