#include "support/loopback_socket.h"

SOCKET BindLoopback(int* port) {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) return INVALID_SOCKET;
  const SOCKET bound = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  if (bound == INVALID_SOCKET || bind(bound, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(bound, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (bound != INVALID_SOCKET) closesocket(bound);
    return INVALID_SOCKET;
  }
  *port = ntohs(address.sin_port);
  return bound;
}

int ClosedLoopbackPort() {
  int port = 0;
  const SOCKET bound = BindLoopback(&port);
  if (bound != INVALID_SOCKET) closesocket(bound);
  return port;
}
