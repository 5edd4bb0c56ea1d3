// FetchUrl against the local pool service over TLS, the same cases on both
// builds: every hop of a redirect chain has its certificate checked before
// anything it sends is used, and https to http is still followed.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/fetch.h"
#include "tests/platform/quick_fetch.h"
#include "tests/support/test_servers.h"

namespace {

std::string PoolReply() {
  std::ifstream in(TestServerFixture(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FetchTlsRedirects, EveryHopsCertificateIsChecked) {
  TestServer good = FindTestServer("good"), second = FindTestServer("signed");
  struct Case {
    const char* name;
    const char* server;
    std::string ca_file;
    bool arrives;
  } cases[] = {
      {"https to https, both trusted", "redirect", good.ca_file, true},
      {"a trusted https hop to http", "good-to-plain", good.ca_file, true},
      {"an untrusted authority's 302 to http", "good-to-plain", second.ca_file, false},
      {"a 302 to http under another host's certificate", "wrong-host-to-plain", second.ca_file, false},
  };
  const std::string reply = PoolReply();
  ASSERT_FALSE(reply.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FetchOptions options = Quick(5000, 10000);
    options.ca_file = c.ca_file;
    FetchOutcome fetched = FetchUrlOutcome(FindTestServer(c.server).Url(), options);
    if (c.arrives) {
      EXPECT_TRUE(fetched.body == reply) << fetched.body.size() << " bytes";
      EXPECT_TRUE(fetched.status.ok()) << fetched.status.ToString();
    } else {
      EXPECT_EQ(fetched.body.size(), 0u);
      EXPECT_NE(fetched.status.reason().find("certificate"), std::string::npos) << fetched.status.reason();
    }
  }
}

}  // namespace
