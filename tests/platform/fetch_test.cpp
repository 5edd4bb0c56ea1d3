#include "platform/fetch.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <thread>

#include "tests/support/raw_http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tls_server.h"

namespace {

using Reply = RawHttpServer::Reply;

FetchOptions Quick(int request_ms = 2000, int wait_ms = 2000) {
  FetchOptions o;
  o.request_timeout_ms = request_ms;
  o.wait_timeout_ms = wait_ms;
  return o;
}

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

TEST(FetchUrl, SendsTheProgramsRequest) {
  RawHttpServer server([](const std::string&) { return RawHttpServer::Response(200, "ok"); });
  std::string url = server.url("/api/pool/detail?pool_name=limit_up");
  EXPECT_EQ(FetchUrl("   " + url, Quick()), "ok");
  ASSERT_EQ(server.requests().size(), 1u);
  const std::string request = server.requests()[0];
  EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET /api/pool/detail?pool_name=limit_up HTTP/1.1");
  EXPECT_EQ(HeaderNames(request),
            (std::vector<std::string>{"Host", "User-Agent", "Accept", "Referer", "Accept-Language"}));
  EXPECT_NE(request.find("\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; SV1; .NET CLR "
                         "2.0.50727) VududAROR\r\n"),
            std::string::npos);
  EXPECT_NE(request.find("\r\nAccept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
                         "application/x-shockwave-flash, application/vnd.ms-excel, application/vnd.ms-powerpoint, "
                         "application/msword, */*\r\n"),
            std::string::npos);
  EXPECT_NE(request.find("\r\nReferer: " + url + "\r\n"), std::string::npos);
  EXPECT_NE(request.find("\r\nAccept-Language: zh-cn\r\n"), std::string::npos);
}

TEST(FetchUrl, HeadersAreAddedOnlyWhenMissing) {
  std::string text = BuildRequestHeaders("http://h/", "Accept: text/plain\r\n");
  EXPECT_EQ(text.find("Accept: image/gif"), std::string::npos);
  EXPECT_NE(text.find("User-Agent: "), std::string::npos);
}

TEST(FetchUrl, CredentialsGoToTheServerButNotIntoTheReferer) {
  RawHttpServer server([](const std::string&) { return RawHttpServer::Response(200, "ok"); });
  std::string url = "http://trader:s3cret@127.0.0.1:" + std::to_string(server.port()) + "/x";
  EXPECT_EQ(FetchUrl(url, Quick()), "ok");
  const std::string request = server.requests().at(0);
  EXPECT_NE(request.find("Authorization: Basic dHJhZGVyOnMzY3JldA=="), std::string::npos);
  EXPECT_EQ(request.find("s3cret"), std::string::npos);
  EXPECT_NE(request.find("Referer: http://127.0.0.1:"), std::string::npos);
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

TEST(FetchUrl, FailuresAreEmpty) {
  int closed_port;
  {
    RawHttpServer gone([](const std::string&) { return Reply{}; });
    closed_port = gone.port();
  }
  EXPECT_EQ(FetchUrl("http://127.0.0.1:" + std::to_string(closed_port) + "/", Quick()), "");
  EXPECT_EQ(FetchUrl("not a url at all", Quick()), "");
  EXPECT_EQ(FetchUrl("   ", Quick()), "");
  EXPECT_EQ(FetchUrl("ftp://127.0.0.1/", Quick()), "");
}

TEST(FetchUrl, AServerThatNeverAnswersEndsWithTheTimeOut) {
  RawHttpServer server([](const std::string&) { return Reply{"", true, 5000}; });
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FetchUrl(server.url("/"), Quick(500, 60000)), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST(FetchUrl, TheWaitGivesUpAfterAQuietPeriodAndEventsKeepItWaiting) {
  RawHttpServer server([](const std::string&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    return RawHttpServer::Response(200, "late");
  });
  EXPECT_EQ(FetchUrl(server.url("/"), Quick(10000, 400)), "");  // nothing happens: gives up
  QTimer busy;
  busy.setInterval(100);
  QObject::connect(&busy, &QTimer::timeout, [] {});
  busy.start();
  EXPECT_EQ(FetchUrl(server.url("/"), Quick(10000, 400)), "late");  // each event restarts the wait
}

TEST(FetchUrl, NestedFetchesResumeInnermostFirst) {
  RawHttpServer slow([](const std::string&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return RawHttpServer::Response(200, "outer");
  });
  RawHttpServer fast([](const std::string&) { return RawHttpServer::Response(200, "inner"); });
  std::vector<std::string> finished;
  QTimer::singleShot(50, [&] { finished.push_back(FetchUrl(fast.url("/"), Quick())); });
  finished.push_back(FetchUrl(slow.url("/"), Quick()));
  EXPECT_EQ(finished, (std::vector<std::string>{"inner", "outer"}));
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

class FetchTls : public testing::Test {
 protected:
  FetchTls() : tls_(dir_.File("ca")) {
    tls_.server().Get("/pool",
                      [](const httplib::Request&, httplib::Response& r) { r.set_content("secure", "text/plain"); });
    tls_.server().Get("/to-plain",
                      [this](const httplib::Request&, httplib::Response& r) { r.set_redirect(plain_.url("/plain")); });
    tls_.Start();
  }
  FetchOptions Trusting() {
    FetchOptions o = Quick();
    o.ca_file = tls_.files().ca_certificate;
    return o;
  }
  TempDir dir_;
  RawHttpServer plain_{[this](const std::string& request) {
    if (request.find("GET /to-tls") == 0) {
      return Reply{"HTTP/1.1 302 Found\r\nLocation: " + tls_.url("/pool") + "\r\nContent-Length: 0\r\n\r\n"};
    }
    return RawHttpServer::Response(200, "plain");
  }};
  TlsServer tls_;
};

TEST_F(FetchTls, VerifiedAgainstTheGivenAuthority) {
  EXPECT_EQ(FetchUrl(tls_.url("/pool"), Trusting()), "secure");
  EXPECT_EQ(FetchUrl(tls_.url("/pool"), Quick()), "");  // the system does not trust the test authority
  TempDir other;
  CertificateFiles stranger;
  std::string error;
  ASSERT_TRUE(EnsureCertificates(other.File("ca"), &stranger, &error));
  FetchOptions wrong = Quick();
  wrong.ca_file = stranger.ca_certificate;
  EXPECT_EQ(FetchUrl(tls_.url("/pool"), wrong), "");
}

TEST_F(FetchTls, RedirectsBetweenHttpsAndHttpBothWays) {
  EXPECT_EQ(FetchUrl(tls_.url("/to-plain"), Trusting()), "plain");
  EXPECT_EQ(FetchUrl(plain_.url("/to-tls"), Trusting()), "secure");
}

}  // namespace
