/*
 * Opens TCP sockets on 127.0.0.1. BindLoopback starts Winsock once and binds to a port the system
 * picks. ClosedLoopbackPort lets that socket go at once, and LoopbackListener turns it into a
 * listening socket. Accept and Close share socket_ as an atomic, so a Close on one thread takes
 * the socket away from later Accepts. ReadHead and SendAll move HTTP bytes for either end of a
 * connection.
 */
#include "support/loopback_socket.h"

SOCKET BindLoopback(int* port) {
  // A function-local static, so WSAStartup runs once per process even with several threads. A
  // failure is remembered, and every later call returns INVALID_SOCKET.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) return INVALID_SOCKET;
  const SOCKET bound = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The zeroed address has port 0, so bind lets the system choose. getsockname then reads the
  // chosen port back into address, and ntohs turns it from network order.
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

LoopbackListener::LoopbackListener() {
  int port = 0;
  const SOCKET bound = BindLoopback(&port);
  if (bound == INVALID_SOCKET) return;
  // When listen fails, the socket is closed and socket_ stays INVALID_SOCKET, so listening() is
  // false and port() is 0.
  if (listen(bound, SOMAXCONN) != 0) {
    closesocket(bound);
    return;
  }
  socket_ = bound;
  port_ = port;
}

SOCKET LoopbackListener::Accept(DWORD waitLimit, DWORD silentLimit) {
  // socket_ is read once, so a Close on another thread cannot change the value between the check
  // and its use.
  const SOCKET listener = socket_;
  if (listener == INVALID_SOCKET) return INVALID_SOCKET;
  if (waitLimit != INFINITE) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(listener, &readable);
    // The milliseconds are split for timeval: 2500 gives 2 s and 500000 µs.
    timeval wait{static_cast<long>(waitLimit / 1000), static_cast<long>(waitLimit % 1000 * 1000)};
    // select returns 0 on timeout and SOCKET_ERROR on failure; anything but one ready socket gives
    // INVALID_SOCKET.
    if (select(0, &readable, nullptr, nullptr, &wait) != 1) return INVALID_SOCKET;
  }
  const SOCKET accepted = accept(listener, nullptr, nullptr);
  if (accepted != INVALID_SOCKET && silentLimit != INFINITE) {
    // On Windows SO_RCVTIMEO takes a DWORD of milliseconds; recv on this connection then fails
    // once that long passes with nothing received.
    setsockopt(accepted, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&silentLimit), sizeof silentLimit);
  }
  return accepted;
}

void LoopbackListener::Close() {
  // exchange makes sure only one caller gets the socket and closes it, even when the destructor
  // and another Close race.
  const SOCKET listener = socket_.exchange(INVALID_SOCKET);
  if (listener != INVALID_SOCKET) closesocket(listener);
}

std::string ReadHead(SOCKET socket) {
  static const std::string kEnd = "\r\n\r\n";
  std::string head;
  char buffer[4096];
  for (;;) {
    // Looks before it takes, so that the bytes after the head stay on the connection.
    const int seen = recv(socket, buffer, sizeof buffer, MSG_PEEK);
    if (seen <= 0) return {};
    // The end marker can straddle the last read and the new bytes, for example "\r\n\r" then "\n".
    // The search therefore starts 3 bytes back.
    const size_t from = head.size() < 3 ? 0 : head.size() - 3;
    const std::string joined = head + std::string(buffer, static_cast<size_t>(seen));
    const size_t end = joined.find(kEnd, from);
    // Takes only as far as the marker's end. With 10 bytes already held and the marker found at
    // index 20 of joined, take is 20 + 4 - 10 = 14.
    const int take = end == std::string::npos ? seen : static_cast<int>(end + kEnd.size() - head.size());
    const int taken = recv(socket, buffer, take, 0);
    if (taken <= 0) return {};
    head.append(buffer, static_cast<size_t>(taken));
    // If recv gave back fewer bytes than were peeked, the marker has not been consumed yet and the
    // loop reads again.
    if (end != std::string::npos && taken == take) return head;
  }
}

bool SendAll(SOCKET socket, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const int count = send(socket, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
    if (count <= 0) return false;
    sent += static_cast<size_t>(count);
  }
  return true;
}
