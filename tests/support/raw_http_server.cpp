/*
 * Answers HTTP requests on a loopback port with whatever bytes a test's handler returns, and
 * records each request. One thread accepts connections and starts another for each, which reads a
 * request head, records it, calls the handler and sends its reply, repeating while the reply keeps
 * the connection alive. The mutex guards the recorded requests and the list of threads; the stop
 * flag is polled in each waiting loop so that destruction can join them all.
 */
#include "tests/support/raw_http_server.h"

#include <chrono>

#include "tests/support/loopback_socket.h"

RawHttpServer::RawHttpServer(Handler handler) : handler_(std::move(handler)) {
  // Listening starts before the thread does, so the port is known and clients can connect as soon
  // as the constructor returns.
  listen_socket_ = ListenOnLoopback(&port_);
  thread_ = std::thread([this] { Serve(); });
}

RawHttpServer::~RawHttpServer() {
  stopping_ = true;
  ShutDownAndClose(listen_socket_);
  // Once the accepting thread has ended, no connection can be added, so the swap below takes them
  // all. A handler that is still running is waited for.
  thread_.join();
  // Joined outside the lock: a connection still reading takes it to record
  // its request.
  std::vector<std::thread> connections;
  {
    std::lock_guard lock(mutex_);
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

// Each line in `extra_headers` must end in CRLF, since the blank line that closes the head follows
// it directly. Without `keep_alive`, status 200 and body "ok" give a Content-Length of 2 and a
// "Connection: close" line.
RawHttpServer::Reply RawHttpServer::Response(int status, const std::string& body, const std::string& extra_headers,
                                             bool keep_alive) {
  std::string head = "HTTP/1.1 " + std::to_string(status) +
                     " Status\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
                     (keep_alive ? "" : "Connection: close\r\n") + extra_headers + "\r\n";
  return {head + body, false, 0, keep_alive};
}

// Reads until `received` holds a blank line, which may already be there from the previous read. On
// false, whatever arrived stays in `received` for the caller.
bool RawHttpServer::ReceiveHead(SocketHandle connection, std::string& received) {
  constexpr int kSliceMs = 100;
  int quiet_ms = 0;
  char buf[4096];
  while (received.find("\r\n\r\n") == std::string::npos) {
    long n = ReceiveWithin(connection, buf, sizeof buf, kSliceMs);
    if (n == kReceiveTimedOut) {
      quiet_ms += kSliceMs;
      if (stopping_ || quiet_ms >= kRequestQuietMs) return false;
      continue;
    }
    if (n <= 0) return false;
    // The limit is on unbroken silence, so a client that sends slowly but steadily is not cut off.
    quiet_ms = 0;
    received.append(buf, static_cast<size_t>(n));
  }
  return true;
}

void RawHttpServer::Serve() {
  while (!stopping_) {
    SocketHandle connection = AcceptWithin(listen_socket_, 100);
    if (connection == kNoSocket) continue;
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, connection] {
      std::string received;
      Reply reply;
      do {
        // A request whose head never completes still gets the handler's reply.
        if (!ReceiveHead(connection, received) && received.empty() && reply.keep_alive) break;
        size_t end = received.find("\r\n\r\n");
        // Takes the head with its blank line, or everything when the head is incomplete. From "GET
        // / HTTP/1.1", a blank line and "GET", the first 18 bytes are taken and "GET" stays for
        // the next round.
        const std::string request = received.substr(0, end == std::string::npos ? received.size() : end + 4);
        received.erase(0, request.size());
        {
          // Recorded before the reply is sent, so a client that has its reply finds its request in
          // requests(). The lock ends before the handler runs, so handlers of several connections
          // can run at once.
          std::lock_guard lock(mutex_);
          requests_.push_back(request);
        }
        reply = handler_(request);
        SendAll(connection, reply.bytes);
      } while (reply.keep_alive && !stopping_);
      // Holds the connection open and silent, in 20 ms steps so that the destructor is not kept
      // waiting for the whole stall.
      if (reply.stall) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(reply.stall_ms);
        while (!stopping_ && std::chrono::steady_clock::now() < until) {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      }
      CloseSocket(connection);
    });
  }
}
