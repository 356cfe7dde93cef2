#pragma once

// TCP sockets on 127.0.0.1 for tests: servers of their own, and ports that refuse or never answer.

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <string>

// A socket bound to 127.0.0.1 on a port of its own, which *port receives; Winsock is started
// once per process. INVALID_SOCKET on failure.
SOCKET BindLoopback(int* port);

// A loopback port nobody listens on: bound once, then let go, so connections to it are refused.
int ClosedLoopbackPort();

// A listening socket on 127.0.0.1, on a port of the system's choice.
class LoopbackListener {
 public:
  LoopbackListener();
  ~LoopbackListener() { Close(); }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  bool listening() const { return socket_ != INVALID_SOCKET; }
  int port() const { return port_; }
  // The next connection, whose receives give up after silentLimit; INVALID_SOCKET once the
  // listener is closed, or when none comes within waitLimit.
  SOCKET Accept(DWORD waitLimit = INFINITE, DWORD silentLimit = INFINITE);
  // Ends an Accept blocked on another thread.
  void Close();

 private:
  std::atomic<SOCKET> socket_{INVALID_SOCKET};
  int port_ = 0;
};

// An HTTP head (request or response) up to and including its blank line, and not a byte of what
// follows it on the connection; empty when the connection ends or falls silent first.
std::string ReadHead(SOCKET socket);

// Sends all of the bytes; false when the connection went.
bool SendAll(SOCKET socket, const std::string& bytes);
