// FetchUrl against the local pool service over TLS, the same cases on both
// builds: every hop of a redirect chain has its certificate checked before
// anything it sends is used, https to http is still followed, and each fetch
// judges the certificate of its own connection, and a host spelt as an IP
// address is matched against the certificate's IP entries.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/fetch.h"
#include "tests/platform/quick_fetch.h"
#include "tests/support/port_relay.h"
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

// One host and port that leads to one server, then to another with another
// authority's certificate, within one process: each fetch is judged by the
// certificate its own connection shows, not by one a client kept from before.
TEST(FetchTlsSamePort, EachFetchJudgesItsOwnConnection) {
  TestServer trusted = FindTestServer("good"), other = FindTestServer("signed");
  struct Case {
    const char* name;
    TestServer first, second;
    bool first_arrives, second_arrives;
  } cases[] = {
      {"the trusted server, then another authority's", trusted, other, true, false},
      {"another authority's server, then the trusted one", other, trusted, false, true},
  };
  const std::string reply = PoolReply();
  ASSERT_FALSE(reply.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PortRelay relay;
    const TestServer relayed{relay.port(), trusted.ca_file};
    FetchOptions options = Quick();
    options.ca_file = trusted.ca_file;
    for (auto [server, arrives] : {std::pair{c.first, c.first_arrives}, std::pair{c.second, c.second_arrives}}) {
      relay.PassTo(server.port);
      FetchOutcome fetched = FetchUrlOutcome(relayed.Url(), options);
      if (arrives) {
        EXPECT_TRUE(fetched.body == reply) << fetched.body.size() << " bytes, " << fetched.status.ToString();
        EXPECT_TRUE(fetched.status.ok()) << fetched.status.ToString();
      } else {
        EXPECT_EQ(fetched.body.size(), 0u);
        EXPECT_FALSE(fetched.status.ok());
        EXPECT_NE(fetched.status.reason().find("certificate"), std::string::npos) << fetched.status.reason();
      }
    }
  }
}

// A host spelt as an IP address: a certificate is for it when its
// subjectAltName holds that address, and a name there does not stand for it.
TEST(FetchTlsIpHost, ACertificateIsForTheAddressItHolds) {
  struct Case {
    const char* name;
    const char* server;
    bool arrives;
  } cases[] = {
      {"a certificate holding IP 127.0.0.1 (and DNS localhost)", "good", true},
      {"a certificate for DNS localhost only", "signed", false},
      {"a certificate for another host", "wrong-host", false},
  };
  const std::string reply = PoolReply();
  ASSERT_FALSE(reply.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer server = FindTestServer(c.server);
    FetchOptions options = Quick();
    options.ca_file = server.ca_file;
    FetchOutcome fetched = FetchUrlOutcome(server.UrlAt("127.0.0.1"), options);
    if (c.arrives) {
      EXPECT_TRUE(fetched.body == reply) << fetched.body.size() << " bytes";
      EXPECT_TRUE(fetched.status.ok()) << fetched.status.ToString();
    } else {
      EXPECT_EQ(fetched.body.size(), 0u);
      EXPECT_EQ(fetched.status.code(), Status::Code::kUntrusted) << fetched.status.ToString();
      EXPECT_NE(fetched.status.reason().find("certificate"), std::string::npos) << fetched.status.reason();
    }
  }
}

}  // namespace
