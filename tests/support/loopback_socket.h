// The few socket calls of the test servers on 127.0.0.1, one back-end per
// platform (BSD sockets, Winsock), so that the servers themselves are shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

using SocketHandle = intptr_t;
constexpr SocketHandle kNoSocket = -1;

// A listening socket on a free port of 127.0.0.1, or kNoSocket.
SocketHandle ListenOnLoopback(int* port);
// A connection to `port` of 127.0.0.1, or kNoSocket.
SocketHandle ConnectToLoopback(int port);
// The next connection, or kNoSocket when none arrives within `timeout_ms`.
SocketHandle AcceptWithin(SocketHandle listener, int timeout_ms);
// Bytes received within `timeout_ms` into `buffer`; 0 or less at the end or on
// failure, and kReceiveTimedOut when nothing arrived meanwhile.
constexpr long kReceiveTimedOut = -2;
long ReceiveWithin(SocketHandle socket, char* buffer, size_t size, int timeout_ms);
void SendAll(SocketHandle socket, const std::string& bytes);
// Wakes a thread blocked on the socket, then closes it.
void ShutDownAndClose(SocketHandle socket);
void CloseSocket(SocketHandle socket);
