/*
 * Serves canned replies from one accepting thread plus a thread per connection. Each connection
 * thread reads a request, records it, asks the handler for the reply and sends it. `mutex_` guards
 * the recorded requests and the list of threads, while `stopping_` ends the waits when the server
 * is destroyed.
 */
#include "tests/support/raw_http_server.h"

#include <chrono>

#include "tests/support/loopback_socket.h"

RawHttpServer::RawHttpServer(Handler handler) : handler_(std::move(handler)) {
  // The listener comes before the thread, which uses it at once.
  listen_socket_ = ListenOnLoopback(&port_);
  thread_ = std::thread([this] { Serve(); });
}

RawHttpServer::~RawHttpServer() {
  // Set before the socket is shut down, so that Serve leaves its loop once its wait returns.
  stopping_ = true;
  ShutDownAndClose(listen_socket_);
  thread_.join();
  // Joined outside the lock: a connection still reading takes it to record
  // its request.
  std::vector<std::thread> connections;
  {
    std::lock_guard lock(mutex_);
    // Serve has ended by now, so no thread can be added after the swap.
    connections.swap(connections_);
  }
  for (std::thread& t : connections) t.join();
}

std::string RawHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> RawHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

RawHttpServer::Reply RawHttpServer::Response(int status, const std::string& body, const std::string& extra_headers) {
  std::string head = "HTTP/1.1 " + std::to_string(status) +
                     " Status\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
                     extra_headers + "\r\n";
  return {head + body, false, 0};
}

void RawHttpServer::Serve() {
  while (!stopping_) {
    // The timeout makes the loop look at `stopping_` at least every 100 ms while no one connects.
    SocketHandle connection = AcceptWithin(listen_socket_, 100);
    if (connection == kNoSocket) continue;
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, connection] {
      std::string request;
      char buf[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        long n = ReceiveWithin(connection, buf, sizeof buf, 5000);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
      }
      {
        // Recorded before the reply goes out, so a client that has its answer finds its request in
        // requests(). The lock is dropped before the handler runs.
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
      }
      Reply reply = handler_(request);
      SendAll(connection, reply.bytes);
      if (reply.stall) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(reply.stall_ms);
        // Sleeps in short slices so that destroying the server need not wait out a long stall.
        while (!stopping_ && std::chrono::steady_clock::now() < until) {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      }
      CloseSocket(connection);
    });
  }
}
