/*
 * Starts the pool-service program and learns from the first line it prints where it listens and
 * which CA file to trust.
 */
#include "tests/support/pool_service.h"

#include <sstream>
#include <stdexcept>

PoolService::PoolService(const std::string& fixture, const std::string& cert_dir,
                         const std::vector<std::string>& extra) {
  // Port 0 leaves the choice to the system, so the real port is known only from that line.
  std::vector<std::string> argv{BinaryPath("pool-service"), "--fixture", fixture, "--dir", cert_dir, "--port", "0"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  process_ = std::make_unique<ChildProcess>(argv);
  auto line = process_->ReadLine(std::chrono::seconds(20));
  if (!line) throw std::runtime_error("pool-service did not start");
  std::istringstream in(*line);
  std::string word, address, ca;
  in >> word >> address >> ca >> ca_file_;
  port_ = std::stoi(address.substr(address.find(':') + 1));
}
