// The HTTPS servers that the CTest fixture (tests/support/test-servers) starts
// for the fetch tests, as listed in its servers file for this build.
#pragma once

#include <string>

struct TestServer {
  int port = 0;
  std::string ca_file;  // the authority that signed the server's certificate, a path of this build's system

  static constexpr char kPoolPath[] = "/api/pool/detail?pool_name=limit_up";

  std::string Url(const std::string& path = kPoolPath) const { return UrlAt("localhost", path); }
  // The same server reached under another spelling of its host, such as 127.0.0.1.
  std::string UrlAt(const std::string& host, const std::string& path = kPoolPath) const {
    return "https://" + host + ":" + std::to_string(port) + path;
  }
};

// The server of that name ("good", "not-found", "redirect", "signed",
// "wrong-host", "expired", "plain", "good-to-plain", "wrong-host-to-plain");
// throws when the fixture did not start it.
TestServer FindTestServer(const std::string& name);
// The path of the pool reply that every server sends.
std::string TestServerFixture();
