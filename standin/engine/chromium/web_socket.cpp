/*
 * Talks to Chromium's DevTools endpoint over plain Winsock. Connect resolves and connects a
 * host:port, Exchange sends one HTTP request and reads its head, HttpGet fetches a body over that,
 * and OpenWebSocket performs the upgrade handshake and returns the socket along with any bytes
 * read past the head. WebSocketFrame builds masked client frames for sending. ReadWebSocket loops
 * on one socket, reassembling text messages through SocketReader, handing each to the receiver and
 * answering pings and a close through the receiver's answer callback. Winsock must be started
 * (StartWinsock) before any of these.
 */
#include "engine/chromium/web_socket.h"

// Our own WebSocket over Winsock, rather than WinHTTP's. Under Wine 8 WinHTTP's did carry a send
// while another thread sat in a synchronous receive, but closing its handle left that receive
// blocked for good, so a Chromium that stops answering would hold the worker forever. A plain
// socket is full duplex, shutdown() ends a blocked recv, and framing and size limits stay in our
// hands; the protocol's part (masked text frames, fragments, ping, close) is small.

#include <ws2tcpip.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/journal.h"
#include "base/text.h"
#include "base/uri.h"

namespace {

// Limit on one reassembled message; a longer message is read and discarded rather than stored.
constexpr std::size_t kMaxMessage = 64u << 20;  // screencast frames run to several MB
// Size past which Exchange stops waiting for the end of the head.
constexpr std::size_t kMaxHead = 64u << 10;
// Cap on an HttpGet body. Reading stops once the body exceeds it, so a longer declared
// Content-Length is reported as ending early.
constexpr std::size_t kMaxBody = 1u << 20;
// Send and receive timeout for connecting and the HTTP exchange, so a silent endpoint fails after
// ten seconds.
constexpr DWORD kSetupTimeoutMs = 10000;

// Not for secrecy: the key and the masks only have to vary, and nothing sits between us and a
// loopback Chromium.
std::uint32_t NextRandom() {
  // Each thread seeds its own state from the performance counter and its thread id, so threads
  // never share the state.
  thread_local std::uint64_t seed = [] {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<std::uint64_t>(now.QuadPart) ^ (static_cast<std::uint64_t>(GetCurrentThreadId()) << 32) ^
           0x9E3779B97F4A7C15ull;
  }();
  // Shift-and-xor steps of 13, 7 and 17 bits; the result takes bits 16 to 47 of the state.
  seed ^= seed << 13;
  seed ^= seed >> 7;
  seed ^= seed << 17;
  return static_cast<std::uint32_t>(seed >> 16);
}

// "host:port" or "[v6]:port", the port a number in range.
bool SplitHostAndPort(const std::string& authority, std::string& host, std::string& port) {
  // ParsePort's number serves only to validate the port; the port goes on as text for getaddrinfo.
  std::wstring wideHost, widePort;
  int number = 0;
  if (!SplitAuthority(FromUtf8(authority), wideHost, widePort) || !ParsePort(widePort, number)) return false;
  host = ToUtf8(wideHost);
  port = ToUtf8(widePort);
  // An empty host is refused even when the port parses.
  return !host.empty();
}

// Both values are in milliseconds; 0 means wait indefinitely, which OpenWebSocket sets after the
// handshake.
void SetTimeouts(SOCKET socket, DWORD milliseconds) {
  setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&milliseconds), sizeof milliseconds);
  setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&milliseconds), sizeof milliseconds);
}

// why is set only on failure, and on a connect failure it names the last error seen.
Socket Connect(const std::string& authority, std::string& why) {
  std::string host, port;
  if (!SplitHostAndPort(authority, host, port)) {
    why = "no host and port in \"" + authority + "\"";
    return {};
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  if (const int error = getaddrinfo(host.c_str(), port.c_str(), &hints, &found)) {
    why = WinsockErrorText(("cannot resolve " + host).c_str(), error);
    return {};
  }
  int error = 0;
  Socket connected;
  // Tries the resolved addresses in order and stops at the first that connects; a failed candidate
  // goes out of scope at the end of its iteration.
  for (addrinfo* address = found; address && !connected; address = address->ai_next) {
    Socket candidate(socket(address->ai_family, address->ai_socktype, address->ai_protocol));
    if (!candidate) {
      error = WSAGetLastError();
      continue;
    }
    if (connect(candidate.get(), address->ai_addr, static_cast<int>(address->ai_addrlen)) == 0) {
      connected = std::move(candidate);
    } else {
      error = WSAGetLastError();
    }
  }
  freeaddrinfo(found);
  if (!connected) {
    why = WinsockErrorText(("cannot connect to " + authority).c_str(), error);
    return {};
  }
  SetTimeouts(connected.get(), kSetupTimeoutMs);
  const BOOL noDelay = TRUE;  // commands are small and wait for their replies
  setsockopt(connected.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
  return connected;
}

// Reads exact amounts from the socket, first from what the HTTP head left over.
class SocketReader {
 public:
  // buffered holds bytes already read past the HTTP head; they are used up before any recv.
  SocketReader(SOCKET socket, std::string buffered) : socket_(socket), buffered_(std::move(buffered)) {}

  bool Read(void* destination, std::size_t size) {
    char* out = static_cast<char*>(destination);
    for (;;) {
      // This is zero once the buffer is spent, which makes the memcpy a no-op.
      const std::size_t take = std::min(size, buffered_.size() - offset_);
      std::memcpy(out, buffered_.data() + offset_, take);
      offset_ += take;
      out += take;
      size -= take;
      if (size == 0) return true;
      // Large payloads go straight to their place; small reads share one buffered recv.
      if (size >= kChunk) {
        // Each recv takes at most 1 MiB, which keeps the length within int. A short recv just
        // loops, because the buffer is already spent by then.
        const int got = recv(socket_, out, static_cast<int>(std::min<std::size_t>(size, 1u << 20)), 0);
        if (got <= 0) return Fail(got);
        out += got;
        size -= static_cast<std::size_t>(got);
        if (size == 0) return true;
      } else {
        // Refill: a 2-byte frame head triggers one 64 KiB recv, and its extra bytes serve the next
        // reads.
        buffered_.resize(kChunk);
        offset_ = 0;
        const int got = recv(socket_, &buffered_[0], static_cast<int>(kChunk), 0);
        // The buffer is shrunk to what arrived, so buffered_.size() - offset_ never counts bytes
        // that were not received; a failed recv leaves it empty.
        buffered_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        if (got <= 0) return Fail(got);
      }
    }
  }

  // Discards size bytes through a stack scratch buffer, for the payloads of oversized messages;
  // the count is 64-bit because a frame length can exceed size_t.
  bool Skip(std::uint64_t size) {
    char scratch[4096];
    while (size > 0) {
      const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(size, sizeof scratch));
      if (!Read(scratch, step)) return false;
      size -= step;
    }
    return true;
  }

  // Why the last read failed.
  const std::string& why() const { return why_; }

 private:
  static constexpr std::size_t kChunk = 64u << 10;

  // A recv result of 0 is an orderly close; a negative result takes the Winsock error.
  bool Fail(int result) {
    why_ = result == 0 ? "Chromium ended the connection" : WinsockErrorText("the connection failed", WSAGetLastError());
    return false;
  }

  SOCKET socket_;
  std::string buffered_;
  // Next unread position in buffered_.
  std::size_t offset_ = 0;
  std::string why_;
};

// One response head as Exchange parses it; status is the number that follows the HTTP version.
struct HttpResponse {
  int status = 0;
  std::string head;  // lower case, for header lookups
  std::string rest;  // what came after the head
};

// Sends the request, then reads until the blank line that ends the head. The kept head includes
// the last header's CRLF (end + 2), so every header line ends in \r\n for Header's search. rest
// holds whatever the same recvs brought after the head.
bool Exchange(SOCKET socket, const std::string& request, HttpResponse& response, std::string& why) {
  if (!SendAllBytes(socket, request)) {
    why = WinsockErrorText("cannot send to Chromium", WSAGetLastError());
    return false;
  }
  std::string data;
  std::size_t end;
  while ((end = data.find("\r\n\r\n")) == std::string::npos) {
    if (data.size() > kMaxHead) {
      why = "Chromium's answer has no end of head";
      return false;
    }
    char chunk[4096];
    const int got = recv(socket, chunk, sizeof chunk, 0);
    if (got <= 0) {
      why = got == 0 ? "Chromium ended the connection before answering"
                     : WinsockErrorText("no answer from Chromium", WSAGetLastError());
      return false;
    }
    data.append(chunk, static_cast<std::size_t>(got));
  }
  response.head = Lower(data.substr(0, end + 2));
  response.rest = data.substr(end + 4);
  // Requires "http/1." and at least 12 characters, so offset 9 starts the status: "http/1.1 101
  // switching protocols" gives 101.
  if (response.head.compare(0, 7, "http/1.") != 0 || response.head.size() < 12) {
    why = "Chromium's answer is no HTTP";
    return false;
  }
  response.status = std::atoi(response.head.c_str() + 9);
  return true;
}

// A header's value, trimmed; empty when absent.
std::string Header(const HttpResponse& response, const std::string& lowerName) {
  // Searching for CRLF before the name skips the status line and keeps "upgrade" from matching
  // inside a longer name such as "x-upgrade".
  const std::size_t at = response.head.find("\r\n" + lowerName + ":");
  if (at == std::string::npos) return {};
  // Skips the CRLF, the name and the colon, which is 3 characters more than the name.
  std::size_t start = at + lowerName.size() + 3;
  std::size_t end = response.head.find("\r\n", start);
  while (start < end && response.head[start] == ' ') ++start;
  while (end > start && response.head[end - 1] == ' ') --end;
  return response.head.substr(start, end - start);
}

}  // namespace

std::string WinsockErrorText(const char* what, int error) {
  return std::string(what) + " (error " + std::to_string(error) + ")";
}

// Loops over partial sends in pieces of at most 1 MiB, keeping each length within int. Returns
// false on the first error or zero-byte send, leaving the error for WSAGetLastError.
bool SendAllBytes(SOCKET socket, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    const int chunk = static_cast<int>(std::min<std::size_t>(data.size() - sent, 1u << 20));
    const int result = send(socket, data.data() + sent, chunk, 0);
    if (result <= 0) return false;
    sent += static_cast<std::size_t>(result);
  }
  return true;
}

// Sends one GET with Connection: close; a status other than 200 fails with the status in why.
bool HttpGet(const std::string& endpoint, const std::string& path, std::string& body, std::string& why) {
  const Socket connection = Connect(endpoint, why);
  if (!connection) return false;
  const SOCKET socket = connection.get();
  HttpResponse response;
  bool ok = Exchange(socket,
                     "GET " + path + " HTTP/1.1\r\nHost: " + endpoint + "\r\nConnection: close\r\n\r\n",
                     response, why);
  if (ok && response.status != 200) {
    why = "GET " + path + " answered HTTP " + std::to_string(response.status);
    ok = false;
  }
  if (ok) {
    // Chromium gives a Content-Length; without one the body runs to the end of the connection.
    const std::string lengthText = Header(response, "content-length");
    // strtoul of non-numeric text gives 0, which leaves the body as whatever followed the head.
    const std::size_t length = lengthText.empty() ? kMaxBody : std::strtoul(lengthText.c_str(), nullptr, 10);
    body = std::move(response.rest);
    char chunk[4096];
    // The loop also stops when the connection ends; only a declared length can then turn a short
    // body into an error.
    while (body.size() < length && body.size() <= kMaxBody) {
      const int got = recv(socket, chunk, sizeof chunk, 0);
      if (got <= 0) break;
      body.append(chunk, static_cast<std::size_t>(got));
    }
    if (!lengthText.empty() && body.size() < length) {
      why = path + " ended early";
      ok = false;
    }
  }
  return ok;
}

// Starts Winsock 2.2 once per process; the static's initialisation makes this thread-safe, and
// later calls return the first result, failure included.
bool StartWinsock() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

Socket OpenWebSocket(const std::string& url, std::string& leftover, std::string& why) {
  const std::string scheme = "ws://";
  if (url.compare(0, scheme.size(), scheme) != 0) {
    why = "\"" + url + "\" is no ws:// URL";
    return {};
  }
  const std::size_t slash = url.find('/', scheme.size());
  // With no slash, npos minus the scheme length is still huge, so substr takes everything to the
  // end.
  const std::string authority = url.substr(scheme.size(), slash - scheme.size());
  const std::string path = slash == std::string::npos ? "/" : url.substr(slash);
  Socket socket = Connect(authority, why);
  if (!socket) return {};
  unsigned char key[16];
  // Sixteen pseudo-random bytes form the key, which is sent base64-encoded.
  for (unsigned char& byte : key) byte = static_cast<unsigned char>(NextRandom());
  HttpResponse response;
  // Sec-WebSocket-Accept goes unchecked: it guards against servers that speak no WebSocket,
  // and the address came from Chromium itself a moment ago.
  const std::string upgrade = "GET " + path + " HTTP/1.1\r\nHost: " + authority +
                              "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " +
                              EncodeBase64(key, sizeof key) + "\r\nSec-WebSocket-Version: 13\r\n\r\n";
  if (!Exchange(socket.get(), upgrade, response, why)) return {};
  // Requires both the 101 status and an upgrade header equal to "websocket", compared in lower
  // case because the head was lowered.
  if (response.status != 101 || Header(response, "upgrade") != "websocket") {
    why = "the WebSocket upgrade answered HTTP " + std::to_string(response.status);
    return {};
  }
  SetTimeouts(socket.get(), 0);  // events may be minutes apart
  // Bytes read along with the head may already hold the first frames, so ReadWebSocket must start
  // from them.
  leftover = std::move(response.rest);
  return socket;
}

// Builds one final, masked client frame. FIN is combined with the opcode, then the length follows
// in 7 bits, in 16 bits after 126 or in 64 bits after 127, with the mask bit set. The 4 mask bytes
// come next, then the payload XORed with them. A 300-byte text frame starts 0x81, 0xFE, 0x01,
// 0x2C.
std::string WebSocketFrame(int opcode, const std::string& payload) {
  std::string frame;
  frame += static_cast<char>(0x80 | opcode);
  const std::uint64_t size = payload.size();
  if (size < 126) {
    frame += static_cast<char>(0x80 | size);
  } else if (size <= 0xFFFF) {
    frame += static_cast<char>(0x80 | 126);
    frame += static_cast<char>(size >> 8);
    frame += static_cast<char>(size & 0xFF);
  } else {
    frame += static_cast<char>(0x80 | 127);
    for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>(size >> shift & 0xFF);
  }
  const std::uint32_t mask = NextRandom();
  char key[4];
  // The mask bytes go out in the host's memory order, and the same bytes mask the payload, which
  // is all the peer needs.
  std::memcpy(key, &mask, sizeof key);
  frame.append(key, sizeof key);
  const std::size_t start = frame.size();
  frame += payload;
  for (std::size_t index = 0; index < payload.size(); ++index) frame[start + index] ^= key[index & 3];
  return frame;
}

// Returns only when the connection fails or the protocol is broken, and the result is the reason.
// After a close frame it keeps reading, so the returned reason is then the close-code text.
std::string ReadWebSocket(SOCKET socket, std::string leftover, const WebSocketReceiver& receiver) {
  SocketReader reader(socket, std::move(leftover));
  std::string message;
  bool inMessage = false;
  bool binary = false;
  bool oversized = false;
  std::string closedWhy;
  for (;;) {
    unsigned char head[2];
    if (!reader.Read(head, sizeof head)) return closedWhy.empty() ? reader.why() : closedWhy;
    const bool fin = head[0] & 0x80;
    const int opcode = head[0] & 0x0F;
    // No extension was negotiated, so any reserved bit is an error.
    if (head[0] & 0x70) return "Chromium sent a frame with reserved bits set";
    std::uint64_t size = head[1] & 0x7F;
    if (size >= 126) {
      unsigned char extended[8];
      const std::size_t bytes = size == 126 ? 2 : 8;
      if (!reader.Read(extended, bytes)) return reader.why();
      size = 0;
      // Extended lengths are big-endian: the bytes 0x01 0x2C give 300.
      for (std::size_t index = 0; index < bytes; ++index) size = size << 8 | extended[index];
      // A 64-bit length must have its top bit clear.
      if (size >> 63) return "Chromium sent a frame of impossible length";
    }
    // A server sends unmasked frames; masked ones are taken too.
    const bool masked = head[1] & 0x80;
    unsigned char mask[4] = {0, 0, 0, 0};
    if (masked && !reader.Read(mask, sizeof mask)) return reader.why();

    // Opcodes from kClose up are control frames. They must be final and at most 125 bytes, and
    // they may arrive between the fragments of a data message without disturbing it.
    if (opcode >= kClose) {
      if (!fin || size > 125) return "Chromium sent a malformed control frame";
      std::string payload(static_cast<std::size_t>(size), '\0');
      if (!reader.Read(&payload[0], payload.size())) return reader.why();
      for (std::size_t index = 0; index < payload.size(); ++index) payload[index] ^= mask[index & 3];
      if (opcode == kPing) {
        receiver.answer(kPong, payload);
      } else if (opcode == kClose && closedWhy.empty()) {
        // A close without a status code is reported as 1005, the protocol's code for no status
        // received.
        const int code = payload.size() >= 2 ? (static_cast<unsigned char>(payload[0]) << 8 |
                                                static_cast<unsigned char>(payload[1]))
                                             : 1005;
        closedWhy = "Chromium closed the connection (code " + std::to_string(code) + ")";
        // Answer in kind and read on until Chromium ends the connection.
        receiver.answer(kClose, payload.substr(0, 2));
      } else if (opcode != kClose && opcode != kPong) {
        return "Chromium sent an unknown control frame";
      }
      // Close frames after the first, and any pong, reach this point and are ignored.
      continue;
    }

    // A continuation needs an open message, a text or binary frame needs none open, and any other
    // data opcode is an error.
    if (opcode == kContinuation ? !inMessage : (opcode != kText && opcode != kBinary) || inMessage) {
      return "Chromium broke the sequence of frames";
    }
    if (opcode != kContinuation) {
      inMessage = true;
      binary = opcode == kBinary;
      oversized = false;
      message.clear();
    }
    // Written as size > limit - current so the sum cannot overflow. Once a message is oversized,
    // its later fragments are skipped too and the partial text is dropped.
    if (oversized || size > kMaxMessage - message.size()) {
      oversized = true;
      message.clear();
      if (!reader.Skip(size)) return reader.why();
    } else {
      const std::size_t start = message.size();
      message.resize(start + static_cast<std::size_t>(size));
      if (!reader.Read(&message[start], static_cast<std::size_t>(size))) return reader.why();
      if (masked) {
        for (std::size_t index = 0; index < size; ++index) message[start + index] ^= mask[index & 3];
      }
    }
    if (!fin) continue;
    inMessage = false;
    if (oversized) {
      // Oversized and binary messages are only journaled, never delivered.
      Journalf("devtools: skipped a message over %lu MiB", static_cast<unsigned long>(kMaxMessage >> 20));
    } else if (binary) {
      Journalf("devtools: skipped a binary message of %lu bytes", static_cast<unsigned long>(message.size()));
    } else {
      receiver.onText(message);
    }
    // A buffer above 1 MiB is released after delivery; a smaller one keeps its capacity for the
    // next message.
    if (message.capacity() > (1u << 20)) {
      std::string().swap(message);  // one large frame need not pin its memory
    } else {
      message.clear();
    }
  }
}
