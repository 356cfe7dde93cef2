#pragma once

// TCP sockets on 127.0.0.1 for tests: servers of their own, and ports that refuse or never answer.

#include <winsock2.h>

// A socket bound to 127.0.0.1 on a port of its own, which *port receives; Winsock is started
// once per process. INVALID_SOCKET on failure.
SOCKET BindLoopback(int* port);

// A loopback port nobody listens on: bound once, then let go, so connections to it are refused.
int ClosedLoopbackPort();
