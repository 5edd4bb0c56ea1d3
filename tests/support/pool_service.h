// The local pool service, started for a test on a free port of 127.0.0.1.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/pool_json.h"

class PoolService {
 public:
  // `fixture` is read again for every request; `extra` are further options
  // (--status, --delay-ms, --redirect). Certificates go to `cert_dir`.
  PoolService(const std::string& fixture, const std::string& cert_dir, const std::vector<std::string>& extra = {});

  int port() const { return port_; }
  const std::string& ca_file() const { return ca_file_; }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string pool_url() const { return "https://" + host() + "/api/pool/detail?pool_name=limit_up"; }

 private:
  std::unique_ptr<ChildProcess> process_;
  int port_ = 0;
  std::string ca_file_;
};
