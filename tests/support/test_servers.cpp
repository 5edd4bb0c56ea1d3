/*
 * Looks entries up in a text file whose path is compiled in, one entry a line with its name as the
 * first word. LineOf returns the rest of the matching line as a stream already past the name, so
 * its callers read just the fields that follow.
 */
#include "tests/support/test_servers.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// The fields of the servers file's line for `name`.
std::istringstream LineOf(const std::string& name) {
  std::ifstream in(LIMITUP_TEST_SERVERS_FILE);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string first;
    fields >> first;
    if (first == name) return fields;
  }
  throw std::runtime_error("no test server \"" + name + "\" in " LIMITUP_TEST_SERVERS_FILE);
}

}  // namespace

TestServer FindTestServer(const std::string& name) {
  std::istringstream fields = LineOf(name);
  TestServer server;
  // Read with >>, so the path ends at the first white space.
  fields >> server.port >> server.ca_file;
  return server;
}

std::string TestServerFixture() {
  std::istringstream fields = LineOf("fixture");
  // The word between the name and the path is read only to get past it.
  std::string unused, path;
  fields >> unused >> path;
  return path;
}
