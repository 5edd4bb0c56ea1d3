// pool-service: a local HTTPS stand-in for the limit-up pool service. Serves
// GET /api/pool/detail?pool_name=limit_up from a fixture file (read again for
// every request), with its own certificate authority made in --dir.
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "tools/pool_service/certificates.h"

namespace {

struct Options {
  std::string dir = ".";
  std::string fixture;
  int port = 8443;
  int status = 200;
  int delay_ms = 0;
  std::string redirect;
  bool plain = false;
};

const char kUsage[] =
    "usage: pool-service --fixture FILE [--dir DIR] [--port N] [--status N] [--delay-ms N] [--redirect URL] [--plain]\n"
    "  --dir       folder for the certificate authority and server certificate (made on first start)\n"
    "  --port      port on 127.0.0.1, 0 for any free one (default 8443)\n"
    "  --status    answer with this HTTP status and the fixture as body\n"
    "  --delay-ms  wait this long before answering\n"
    "  --redirect  answer 302 to this URL instead\n"
    "  --plain     serve plain HTTP, without TLS\n";

bool ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--plain") {
      o->plain = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    std::string value = argv[++i];
    if (arg == "--dir") {
      o->dir = value;
    } else if (arg == "--fixture") {
      o->fixture = value;
    } else if (arg == "--port") {
      o->port = std::atoi(value.c_str());
    } else if (arg == "--status") {
      o->status = std::atoi(value.c_str());
    } else if (arg == "--delay-ms") {
      o->delay_ms = std::atoi(value.c_str());
    } else if (arg == "--redirect") {
      o->redirect = value;
    } else {
      return false;
    }
  }
  return !o->fixture.empty();
}

// Connections served at once.
constexpr size_t kWorkers = 64;

httplib::Server* running_server = nullptr;

// The listening socket, once made.
int listening_socket = -1;

// The listening socket's options, which accepted connections inherit: a
// restarted service may take its port back from connections still closing,
// but never shares it with a service that listens there (no SO_REUSEPORT); and
// a reply goes out at once, its head and body in whatever writes the library
// makes, instead of the body waiting for the client's delayed acknowledgement
// of the head (about 40 ms).
void SetSocketOptions(int socket) {
  int yes = 1;
  setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  listening_socket = socket;
}

void Stop(int) {
  if (running_server) running_server->stop();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  CertificateFiles files;
  std::string error;
  if (!EnsureCertificates(options.dir, &files, &error)) {
    std::fprintf(stderr, "pool-service: %s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<httplib::Server> served =
      options.plain ? std::make_unique<httplib::Server>()
                    : std::make_unique<httplib::SSLServer>(files.server_certificate.c_str(), files.server_key.c_str());
  httplib::Server& server = *served;
  // A client keeps its connection open for the next request, holding a worker
  // for up to 5 s: the fetch tests run at once from many processes (WinInet
  // keeps every connection of a process), and with the library's own pool of
  // one worker per core the last comers waited seconds for the handshake.
  server.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  server.set_socket_options(&SetSocketOptions);
  if (!server.is_valid()) {
    std::fprintf(stderr, "pool-service: cannot load the certificate from %s\n", options.dir.c_str());
    return 1;
  }
  server.Get("/api/pool/detail", [&](const httplib::Request& request, httplib::Response& response) {
    if (options.delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(options.delay_ms));
    if (!options.redirect.empty()) {
      response.set_redirect(options.redirect);
      return;
    }
    if (request.get_param_value("pool_name") != "limit_up") {
      response.status = 404;
      response.set_content("unknown pool", "text/plain");
      return;
    }
    std::ifstream in(options.fixture, std::ios::binary);
    if (!in) {
      response.status = 500;
      response.set_content("fixture missing", "text/plain");
      return;
    }
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    response.status = options.status;
    response.set_content(body, "application/json; charset=utf-8");
  });
  int port = options.port;
  errno = 0;
  if (port == 0) {
    port = server.bind_to_any_port("127.0.0.1");
  } else if (!server.bind_to_port("127.0.0.1", port)) {
    port = -1;
  }
  if (port < 0) {
    // A port another service listens on is refused here ("Address already in use").
    const int error = errno;
    std::fprintf(stderr, "pool-service: cannot listen on 127.0.0.1:%d: %s\n", options.port,
                 error != 0 ? std::strerror(error) : "the port cannot be bound");
    return 1;
  }
  // The library listens with a backlog of 5: the fetch tests of many
  // processes at once on a busy machine, whose accept thread runs late, then
  // met connections that hung until their time-out. Listening again sets it.
  if (listening_socket >= 0) listen(listening_socket, SOMAXCONN);
  running_server = &server;
  signal(SIGTERM, Stop);
  signal(SIGINT, Stop);
  std::printf("listening 127.0.0.1:%d ca %s\n", port, files.ca_certificate.c_str());
  std::fflush(stdout);
  server.listen_after_bind();
  return 0;
}
