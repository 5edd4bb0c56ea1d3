// A TCP relay on a free port of 127.0.0.1 that passes each connection on to a
// server the test chooses, so that one host and port can stand for different
// servers (and certificates) one after the other.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

#include "tests/support/loopback_socket.h"

class PortRelay {
 public:
  PortRelay();
  ~PortRelay();
  PortRelay(const PortRelay&) = delete;
  PortRelay& operator=(const PortRelay&) = delete;

  int port() const { return port_; }
  // Connections accepted from now on go to `port` of 127.0.0.1.
  void PassTo(int port) { target_ = port; }
  // How many connections the relay has accepted.
  int connections() const { return connections_; }

 private:
  void Serve();
  // Passes bytes both ways until either side ends or the relay stops, then
  // closes both.
  void Pump(SocketHandle client, SocketHandle server);

  SocketHandle listen_socket_ = kNoSocket;
  int port_ = 0;
  std::atomic<int> target_{0};
  std::atomic<int> connections_{0};
  std::atomic<bool> stopping_{false};
  std::vector<std::thread> pumps_;
  std::thread thread_;
};
