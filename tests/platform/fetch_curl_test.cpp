// FetchUrl in the Linux build (libcurl's transfer, the Qt wait): libcurl's reasons for failures, its time-out
// clocks, the nested Qt event loop it waits in, and TLS against a server with a
// test authority.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <thread>

#include "platform/fetch.h"
#include "tests/platform/quick_fetch.h"
#include "tests/support/gate.h"
#include "tests/support/raw_http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tls_server.h"

namespace {

using Reply = RawHttpServer::Reply;

// A listener on 127.0.0.1 whose one-place backlog is already taken and that
// never accepts: a further connection attempt hangs in the TCP handshake.
class FullListener {
 public:
  FullListener() {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(listen_fd_, 0);
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    filler_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(filler_fd_, reinterpret_cast<sockaddr*>(&address), length);
  }
  ~FullListener() {
    ::close(filler_fd_);
    ::close(listen_fd_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  int listen_fd_ = -1, filler_fd_ = -1, port_ = 0;
};

TEST(FetchUrl, FailuresAreEmptyAndSayWhy) {
  int closed_port;
  {
    RawHttpServer gone([](const std::string&) { return Reply{}; });
    closed_port = gone.port();
  }
  struct Case {
    std::string url;
    const char* error;  // a part of the reason
  } cases[] = {
      {"http://127.0.0.1:" + std::to_string(closed_port) + "/", "Couldn't connect to server"},
      {"not a url at all", "URL"},
      {"   ", "the URL is empty"},
      {"ftp://127.0.0.1/", "ftp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    FetchOutcome fetched = FetchUrlOutcome(c.url, Quick());
    EXPECT_EQ(fetched.body, "");
    EXPECT_EQ(fetched.http_status, 0);
    EXPECT_NE(fetched.status.reason().find(c.error), std::string::npos) << fetched.status.reason();
    EXPECT_EQ(fetched.status.reason().find('\n'), std::string::npos);
    EXPECT_EQ(FetchUrl(c.url, Quick()), "");
  }
}

// Connecting, sending and receiving each have a clock of their own: a hang in
// one phase ends on that phase's time-out, whatever the others allow.
TEST(FetchUrl, EachTimeOutHasItsOwnClock) {
  FullListener backlog_full;
  FetchOptions connect_short = Quick(60000, 60000);
  connect_short.connect_timeout_ms = 300;
  FetchOutcome fetched = FetchUrlOutcome(backlog_full.url(), connect_short);
  EXPECT_EQ(fetched.body, "");
  // libcurl words it either way, depending on where the clock caught it.
  EXPECT_TRUE(std::regex_search(fetched.status.reason(),
                                std::regex("after [0-9]+ ms: Timeout was reached|Connection timeout after [0-9]+ ms")))
      << fetched.status.reason();

  RawHttpServer silent([](const std::string&) { return Reply{"", true, 120000}; });
  FetchOptions receive_short = Quick(60000, 60000);
  receive_short.receive_timeout_ms = 500;
  fetched = FetchUrlOutcome(silent.url("/"), receive_short);
  EXPECT_EQ(fetched.body, "");
  EXPECT_EQ(fetched.status.reason(), "no byte of the reply for 500 ms (receive time-out)");

  // A reply that starts after the connect and send time-outs (and the wait's
  // slack on them) would have run out, but within the receive time-out,
  // arrives whole.
  RawHttpServer late([](const std::string&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(4500));
    return RawHttpServer::Response(200, "late");
  });
  FetchOptions receive_long = Quick(60000, 60000);
  receive_long.connect_timeout_ms = receive_long.send_timeout_ms = 1500;
  EXPECT_EQ(FetchUrl(late.url("/"), receive_long), "late");
}

// A server that answers once the test opens its gate, waited for with a quiet
// clock of 2 s.
class FetchWait : public testing::Test {
 protected:
  static constexpr int kQuietMs = 2000;
  ~FetchWait() override { reply_.Open(); }
  FetchOutcome Fetch() { return FetchUrlOutcome(server_.url("/"), Quick(120000, kQuietMs)); }

  Gate reply_;
  RawHttpServer server_{[this](const std::string&) {
    reply_.Wait();
    return RawHttpServer::Response(200, "late");
  }};
};

TEST_F(FetchWait, GivesUpAfterAQuietPeriodAndInputKeepsItWaiting) {
  FetchOutcome fetched = Fetch();  // nothing happens and no reply comes: gives up
  EXPECT_EQ(fetched.body, "");
  EXPECT_EQ(fetched.status.reason(), "no input or window message for 2000 ms: the wait gave up");

  // Keys pressed every 100 ms keep it waiting past two quiet periods, when
  // the reply is let go.
  QLineEdit field;
  field.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
  QTimer typing;
  typing.setInterval(100);
  const auto start = std::chrono::steady_clock::now();
  QObject::connect(&typing, &QTimer::timeout, [&] {
    QTest::keyClick(&field, Qt::Key_A);
    if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(2 * kQuietMs)) reply_.Open();
  });
  typing.start();
  EXPECT_EQ(Fetch().body, "late");  // each key press restarts the wait
  EXPECT_FALSE(field.text().isEmpty());
}

// An open cell editor blinks its caret on a toolkit timer, which is no input:
// the wait still gives up.
TEST_F(FetchWait, ABlinkingCaretDoesNotKeepItWaiting) {
  QApplication::setCursorFlashTime(200);
  QLineEdit editor;
  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  QApplication::setActiveWindow(&editor);
  editor.setFocus();
  struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++paints;
      return false;
    }
  } blinks;
  editor.installEventFilter(&blinks);
  EXPECT_EQ(Fetch().body, "");
  EXPECT_GE(blinks.paints, 3);  // the caret did blink meanwhile
  QApplication::setCursorFlashTime(1000);
}

// Closing the last window quits the application, which ends every event loop:
// the wait ends with nothing, and the handler resumes to an empty reply.
void QuitDuringAFetch(const std::string& url) {
  QTimer::singleShot(100, [] { QCoreApplication::exit(0); });
  FetchOutcome fetched = FetchUrlOutcome(url, Quick());
  std::fprintf(stderr, "body [%s] error [%s]\n", fetched.body.c_str(), fetched.status.reason().c_str());
  std::fflush(stderr);
  std::_Exit(0);
}

TEST(FetchUrl, AQuittingApplicationEndsTheWaitWithNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Gate never;  // until the test ends: only the quit can end the wait
  RawHttpServer slow([&](const std::string&) {
    never.Wait();
    return RawHttpServer::Response(200, "late");
  });
  EXPECT_EXIT(QuitDuringAFetch(slow.url("/")), testing::ExitedWithCode(0),
              "body \\[\\] error \\[the program is quitting: the wait ended\\]");
  never.Open();
}

TEST(FetchUrl, NestedFetchesResumeInnermostFirst) {
  Gate inner_done;  // the outer reply comes once the inner fetch has returned
  RawHttpServer slow([&](const std::string&) {
    inner_done.Wait();
    return RawHttpServer::Response(200, "outer");
  });
  RawHttpServer fast([](const std::string&) { return RawHttpServer::Response(200, "inner"); });
  std::vector<std::string> finished;
  QTimer::singleShot(50, [&] {
    finished.push_back(FetchUrl(fast.url("/"), Quick()));
    inner_done.Open();
  });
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
