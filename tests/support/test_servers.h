// The HTTPS servers that the CTest fixture (tests/support/test-servers) starts
// for the fetch tests, as listed in its servers file for this build.
#pragma once

#include <string>

struct TestServer {
  int port = 0;
  std::string ca_file;  // the authority that signed the server's certificate, a path of this build's system

  std::string Url(const std::string& path = "/api/pool/detail?pool_name=limit_up") const {
    return "https://localhost:" + std::to_string(port) + path;
  }
};

// The server of that name ("good", "not-found", "redirect", "signed",
// "wrong-host", "expired", "plain", "good-to-plain", "wrong-host-to-plain");
// throws when the fixture did not start it.
TestServer FindTestServer(const std::string& name);
// The path of the pool reply that every server sends.
std::string TestServerFixture();
