/*
 * Serves in two steps: the constructor makes the certificates and binds a free port, so the port
 * is known before Start() runs the listening loop on its own thread and waits until the server is
 * running.
 */
#include "tests/support/tls_server.h"

#include <chrono>
#include <stdexcept>

TlsServer::TlsServer(const std::string& folder) {
  std::string error;
  if (!EnsureCertificates(folder, &files_, &error)) throw std::runtime_error(error);
  server_ = std::make_unique<httplib::SSLServer>(files_.server_certificate.c_str(), files_.server_key.c_str());
  port_ = server_->bind_to_any_port("127.0.0.1");
}

void TlsServer::Start() {
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TlsServer::~TlsServer() {
  server_->stop();
  // Not joinable when Start() was never called.
  if (thread_.joinable()) thread_.join();
}
