// The loopback sockets of the test servers (tests/support/loopback_socket.h) over POSIX sockets.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/loopback_socket.h"

namespace {

// Also true when the peer has closed or the socket has failed, since poll reports those unasked;
// the recv that follows then returns at once with the end or the error. A time-out and a failed
// poll both give false.
bool Readable(SocketHandle socket, int timeout_ms) {
  pollfd p{static_cast<int>(socket), POLLIN, 0};
  return ::poll(&p, 1, timeout_ms) > 0;
}

// 127.0.0.1:`port`; port 0 for any free one.
sockaddr_in LoopbackAddress(int port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Network byte order: port 8080, 0x1F90, is stored as the bytes 1F 90.
  addr.sin_port = htons(static_cast<uint16_t>(port));
  return addr;
}

}  // namespace

SocketHandle ListenOnLoopback(int* port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return kNoSocket;
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr = LoopbackAddress(0);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(fd, 16);
  // Bound to port 0, the socket gets its port from the kernel, and getsockname is how it is
  // learned. `len` goes in as the buffer's size and comes back as the address's.
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  *port = ntohs(addr.sin_port);
  return fd;
}

SocketHandle ConnectToLoopback(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return kNoSocket;
  sockaddr_in addr = LoopbackAddress(port);
  // The descriptor is closed on failure because the caller gets only kNoSocket and could not
  // release it.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return kNoSocket;
  }
  return fd;
}

SocketHandle AcceptWithin(SocketHandle listener, int timeout_ms) {
  // accept has no time limit of its own, so the wait happens in poll.
  if (!Readable(listener, timeout_ms)) return kNoSocket;
  int fd = ::accept(static_cast<int>(listener), nullptr, nullptr);
  return fd < 0 ? kNoSocket : fd;
}

long ReceiveWithin(SocketHandle socket, char* buffer, size_t size, int timeout_ms) {
  if (!Readable(socket, timeout_ms)) return kReceiveTimedOut;
  // recv gives 0 at the end of the stream and -1 on failure, both distinct from kReceiveTimedOut,
  // which is -2.
  return static_cast<long>(::recv(static_cast<int>(socket), buffer, size, 0));
}

// Without MSG_NOSIGNAL, sending to a peer that has closed would raise SIGPIPE and end the whole
// test process.
void SendAll(SocketHandle socket, const std::string& bytes) {
  ::send(static_cast<int>(socket), bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

// The shutdown comes first because close alone does not wake a thread blocked on the descriptor on
// Linux.
void ShutDownAndClose(SocketHandle socket) {
  ::shutdown(static_cast<int>(socket), SHUT_RDWR);
  ::close(static_cast<int>(socket));
}

void CloseSocket(SocketHandle socket) { ::close(static_cast<int>(socket)); }
