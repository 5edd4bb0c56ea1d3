// The relay of port_relay.h: one thread accepts, one per connection passes bytes.
#include "tests/support/port_relay.h"

#include <string>

namespace {

// How long one side is watched before the other is; only a step of the loop.
constexpr int kTurnMs = 5;

// False when `from` ended; else what arrived is passed to `to`.
bool PassOn(SocketHandle from, SocketHandle to) {
  char block[16384];
  long got = ReceiveWithin(from, block, sizeof block, kTurnMs);
  if (got == kReceiveTimedOut) return true;
  if (got <= 0) return false;
  SendAll(to, std::string(block, static_cast<size_t>(got)));
  return true;
}

}  // namespace

PortRelay::PortRelay() {
  listen_socket_ = ListenOnLoopback(&port_);
  thread_ = std::thread([this] { Serve(); });
}

PortRelay::~PortRelay() {
  stopping_ = true;
  thread_.join();
  CloseSocket(listen_socket_);
  for (std::thread& t : pumps_) t.join();
}

void PortRelay::Serve() {
  while (!stopping_) {
    SocketHandle client = AcceptWithin(listen_socket_, 100);
    if (client == kNoSocket) continue;
    ++connections_;
    SocketHandle server = ConnectToLoopback(target_);
    if (server == kNoSocket) {
      ShutDownAndClose(client);
      continue;
    }
    pumps_.emplace_back([this, client, server] { Pump(client, server); });
  }
}

void PortRelay::Pump(SocketHandle client, SocketHandle server) {
  while (!stopping_ && PassOn(client, server) && PassOn(server, client)) {
  }
  ShutDownAndClose(client);
  ShutDownAndClose(server);
}
