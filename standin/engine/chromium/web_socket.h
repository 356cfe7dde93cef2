#pragma once

// A WebSocket client over a plain Winsock socket, blocking, for a connection's own threads: one
// reads the messages while another sends frames. Also the one HTTP request that finds the socket's
// address (Chromium's /json/version). What goes wrong is answered as text, for the journal.

#include <winsock2.h>

#include <functional>
#include <string>

#include "base/handles.h"

enum WebSocketOpcode { kContinuation = 0, kText = 1, kBinary = 2, kClose = 8, kPing = 9, kPong = 10 };

// Winsock started once for the process; false when it cannot start.
bool StartWinsock();

// what, with the Winsock error number.
std::string WinsockErrorText(const char* what, int error);

// GET path from endpoint ("host:port" or "[v6]:port") on a connection of its own: the body of a
// 200 answer (up to 1 MiB), or false with why.
bool HttpGet(const std::string& endpoint, const std::string& path, std::string& body, std::string& why);

// Connects to url (ws://authority/path) and makes the handshake: the socket, with the bytes that
// came after the handshake in leftover; none, with why, when it fails.
Socket OpenWebSocket(const std::string& url, std::string& leftover, std::string& why);

// One whole frame as a client sends it: FIN set, the payload masked.
std::string WebSocketFrame(int opcode, const std::string& payload);

// Sends all of data; false when the socket fails (WSAGetLastError tells why).
bool SendAllBytes(SOCKET socket, const std::string& data);

struct WebSocketReceiver {
  // A whole text message.
  std::function<void(const std::string& text)> onText;
  // A control frame that wants an answer (a pong for a ping, a close for a close), for whichever
  // thread sends.
  std::function<void(int opcode, std::string payload)> answer;
};

// Reads messages until the connection ends, beginning with leftover; answers why it ended. A
// broken frame sequence ends it (frames cannot be told apart after one); binary messages and
// messages over 64 MiB are skipped.
std::string ReadWebSocket(SOCKET socket, std::string leftover, const WebSocketReceiver& receiver);
