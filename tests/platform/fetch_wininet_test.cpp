// FetchUrl over WinInet against the local pool service (the Linux build's,
// started by the CTest fixture): certificate checks, bodies, redirects, and
// the wait that keeps dispatching the thread's window messages.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "platform/fetch.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_servers.h"

namespace {

FetchOptions TrustOnly(const std::string& ca_file, int wait_ms = 20000) {
  FetchOptions options;
  options.ca_file = ca_file;
  options.request_timeout_ms = 20000;
  options.wait_timeout_ms = wait_ms;
  return options;
}

std::string PoolReply() {
  std::ifstream in(TestServerFixture(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FetchWinInet, ReadsThePoolFromTheLocalService) {
  const std::string reply = PoolReply();
  ASSERT_GT(reply.size(), 1024u);  // more than one read block
  TestServer good = FindTestServer("good");
  EXPECT_EQ(FetchUrl(good.Url(), TrustOnly(good.ca_file)), reply);
  EXPECT_EQ(FetchUrl("  \t" + good.Url(), TrustOnly(good.ca_file)), reply);  // leading white space is dropped
  TestServer not_found = FindTestServer("not-found");
  EXPECT_EQ(FetchUrl(not_found.Url(), TrustOnly(not_found.ca_file)), reply);  // the body whatever the status
  EXPECT_EQ(FetchUrl(good.Url("/api/pool/detail?pool_name=other"), TrustOnly(good.ca_file)), "unknown pool");
  TestServer redirect = FindTestServer("redirect");
  EXPECT_EQ(FetchUrl(redirect.Url(), TrustOnly(redirect.ca_file)), reply);
}

TEST(FetchWinInet, CertificatesAreAlwaysVerified) {
  TestServer good = FindTestServer("good"), signed_server = FindTestServer("signed");
  TempDir dir;
  dir.Write("garbage.pem", "-----BEGIN CERTIFICATE-----\nnot base64 at all\n-----END CERTIFICATE-----\n");
  struct Case {
    const char* name;
    TestServer server;
    std::string ca_file;
    bool accepted;
  } cases[] = {
      {"the server's own authority", good, good.ca_file, true},
      {"a second authority's sound certificate", signed_server, signed_server.ca_file, true},
      {"an authority that did not sign it", good, signed_server.ca_file, false},
      {"a certificate for another host", FindTestServer("wrong-host"), signed_server.ca_file, false},
      {"an expired certificate", FindTestServer("expired"), signed_server.ca_file, false},
      {"an authorities file that is missing", good, dir.File("missing.pem"), false},
      {"an authorities file without a certificate", good, dir.File("garbage.pem"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FetchUrl(c.server.Url(), TrustOnly(c.ca_file)).empty(), !c.accepted);
  }
}

// A test of its own, so that it runs in a process of its own: Wine's WinInet
// keeps the security flags of earlier requests to the same server for later
// ones, so the unknown authority that an earlier request was allowed to pass
// would pass here too.
TEST(FetchWinInet, WithoutAnAuthoritiesFileTheSystemsTrustApplies) {
  EXPECT_EQ(FetchUrl(FindTestServer("good").Url(), TrustOnly("")), "");  // the private authority is unknown there
}

TEST(FetchWinInet, FailuresAreEmpty) {
  FetchOptions options = TrustOnly(FindTestServer("good").ca_file);
  for (const char* url : {"", "   ", "not a url at all", "ftp://localhost/", "https://localhost:1/"}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(FetchUrl(url, options), "");
  }
}

// Counts the WM_TIMER messages that reach the thread's timer while a fetch waits.
class TickCounter {
 public:
  explicit TickCounter(UINT every_ms) : id_(SetTimer(nullptr, 0, every_ms, &TickCounter::OnTick)) { ticks_ = 0; }
  ~TickCounter() { KillTimer(nullptr, id_); }
  static int ticks() { return ticks_; }

 private:
  static void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD) { ++ticks_; }
  static inline int ticks_ = 0;
  UINT_PTR id_;
};

TEST(FetchWinInet, TheWaitDispatchesMessagesAndEachOneStartsANewWait) {
  TestServer slow = FindTestServer("slow");  // answers after 1.5 s
  const std::string reply = PoolReply();
  {
    TickCounter ticks(50);
    EXPECT_EQ(FetchUrl(slow.Url(), TrustOnly(slow.ca_file, 400)), reply);  // messages keep it waiting
    EXPECT_GE(TickCounter::ticks(), 5);
  }
  MSG drained;
  while (PeekMessageA(&drained, nullptr, 0, 0, PM_REMOVE)) {
  }
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FetchUrl(slow.Url(), TrustOnly(slow.ca_file, 400)), "");  // a quiet wait gives up
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400));
  EXPECT_EQ(FetchesInFlight(), 1);  // the abandoned worker runs on to its own end
  for (int i = 0; i < 100 && FetchesInFlight() > 0; ++i) Sleep(50);
  EXPECT_EQ(FetchesInFlight(), 0);
}

TEST(FetchWinInet, AQuitMessageDuringTheWaitIsPostedAgain) {
  TestServer slow = FindTestServer("slow");
  SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    PostQuitMessage(3);
  });
  EXPECT_FALSE(FetchUrl(slow.Url(), TrustOnly(slow.ca_file)).empty());  // the wait goes on
  MSG message;
  ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 3u);
}

}  // namespace
