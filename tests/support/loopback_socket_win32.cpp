// The loopback sockets of the test servers (tests/support/loopback_socket.h) over Winsock.
#include <winsock2.h>

#include "tests/support/loopback_socket.h"

namespace {

// SOCKET is an unsigned integer as wide as a pointer, so it passes through the signed SocketHandle
// and back unchanged.
SOCKET Native(SocketHandle socket) { return static_cast<SOCKET>(socket); }

// Also true when the peer has hung up or the socket has failed; the recv that follows reports
// which. A time-out and a failed WSAPoll both give false.
bool Readable(SocketHandle socket, int timeout_ms) {
  WSAPOLLFD p{Native(socket), POLLRDNORM, 0};
  return WSAPoll(&p, 1, timeout_ms) > 0;
}

void StartWinsock() {
  // The initialiser of a local static runs once even when several threads arrive together, so each
  // later call costs nothing. Its result is not passed on: if the start failed, creating a socket
  // fails too and the caller gets kNoSocket.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}

// 127.0.0.1:`port`; port 0 for any free one.
sockaddr_in LoopbackAddress(int port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<u_short>(port));
  return addr;
}

}  // namespace

SocketHandle ListenOnLoopback(int* port) {
  // Winsock must be started before the process creates its first socket. The two functions that
  // create sockets from nothing do it; the others take a handle that already exists.
  StartWinsock();
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // SOCKET is unsigned, so a test for a negative value would never be true.
  if (s == INVALID_SOCKET) return kNoSocket;
  sockaddr_in addr = LoopbackAddress(0);
  ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(s, 16);
  // Winsock takes an int here, not a socklen_t. The call reads back the port that the system chose
  // for port 0.
  int len = sizeof addr;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  *port = ntohs(addr.sin_port);
  return static_cast<SocketHandle>(s);
}

SocketHandle ConnectToLoopback(int port) {
  StartWinsock();
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return kNoSocket;
  sockaddr_in addr = LoopbackAddress(port);
  // The handle is closed on failure because the caller gets only kNoSocket and could not release
  // it.
  if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::closesocket(s);
    return kNoSocket;
  }
  return static_cast<SocketHandle>(s);
}

SocketHandle AcceptWithin(SocketHandle listener, int timeout_ms) {
  // accept has no time limit of its own, so the wait happens in WSAPoll.
  if (!Readable(listener, timeout_ms)) return kNoSocket;
  SOCKET s = ::accept(Native(listener), nullptr, nullptr);
  return s == INVALID_SOCKET ? kNoSocket : static_cast<SocketHandle>(s);
}

long ReceiveWithin(SocketHandle socket, char* buffer, size_t size, int timeout_ms) {
  if (!Readable(socket, timeout_ms)) return kReceiveTimedOut;
  // SOCKET_ERROR is -1 and the end of the stream 0, so neither is mistaken for kReceiveTimedOut,
  // which is -2.
  return ::recv(Native(socket), buffer, static_cast<int>(size), 0);
}

// No flag is needed against SIGPIPE, which Windows does not have; a send to a closed peer just
// returns an error.
void SendAll(SocketHandle socket, const std::string& bytes) {
  ::send(Native(socket), bytes.data(), static_cast<int>(bytes.size()), 0);
}

void ShutDownAndClose(SocketHandle socket) {
  ::shutdown(Native(socket), SD_BOTH);
  ::closesocket(Native(socket));
}

void CloseSocket(SocketHandle socket) { ::closesocket(Native(socket)); }
