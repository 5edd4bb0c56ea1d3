// A plain HTTP server on 127.0.0.1 for fetch tests: records every request's
// bytes exactly as they arrived and answers with bytes the test chooses,
// including answers that stall or stop part-way.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/loopback_socket.h"

class RawHttpServer {
 public:
  struct Reply {
    std::string bytes;   // the whole response, status line included
    bool stall = false;  // send `bytes`, then keep the connection open silently
    int stall_ms = 0;    // how long a stall lasts before the connection closes
    // Send `bytes` (which then must not say "Connection: close") and read the
    // next request on the same connection.
    bool keep_alive = false;
  };
  using Handler = std::function<Reply(const std::string& request)>;

  explicit RawHttpServer(Handler handler);
  ~RawHttpServer();

  int port() const { return port_; }
  std::string url(const std::string& path = "/") const;
  std::vector<std::string> requests() const;

  // A reply with a Content-Length, after which the connection closes, or with
  // `keep_alive` stays open for the next request.
  static Reply Response(int status, const std::string& body, const std::string& extra_headers = {},
                        bool keep_alive = false);

 private:
  void Serve();
  // Receives into `received` until it holds a request's head; false when the
  // client closed, the server is stopping, or nothing arrived for
  // kRequestQuietMs (far above what a busy machine makes a client take).
  bool ReceiveHead(SocketHandle connection, std::string& received);
  static constexpr int kRequestQuietMs = 60000;

  Handler handler_;
  SocketHandle listen_socket_ = kNoSocket;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
  std::vector<std::thread> connections_;
};
