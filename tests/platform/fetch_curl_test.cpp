// FetchUrl's Linux back-end: the nested Qt event loop it waits in, and TLS
// through libcurl against a server with a test authority.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <thread>

#include "platform/fetch.h"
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
