// An HTTPS server on 127.0.0.1 with a certificate authority made for the test.
#pragma once

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

#include "tools/pool_service/certificates.h"

class TlsServer {
 public:
  // Makes (or reuses) the authority and certificate in `folder`.
  explicit TlsServer(const std::string& folder);
  ~TlsServer();

  httplib::SSLServer& server() { return *server_; }
  // Starts serving; register the handlers first.
  void Start();
  int port() const { return port_; }
  std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
  const CertificateFiles& files() const { return files_; }

 private:
  CertificateFiles files_;
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = 0;
};
