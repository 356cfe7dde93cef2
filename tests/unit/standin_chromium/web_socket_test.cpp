/*
 * Tests the WebSocket client's framing, reading, upgrade handshake and plain HTTP GET against a
 * scripted loopback peer. A Peer listens on loopback and, on its own thread, accepts one
 * connection, reads the request head up to the blank line, then hands the socket and head to a
 * script that writes the answer. ReadFromPeer joins the two sides: it starts a Peer that sends a
 * 101 answer with frames attached, opens the socket with OpenWebSocket, passes the leftover bytes
 * on to ReadWebSocket and gathers texts, answers and the ending reason into a Received. The Peer
 * must be built before the client connects, and its destructor joins the thread, so whatever the
 * script writes is in place once the Peer is gone.
 */
#include "engine/chromium/web_socket.h"

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/loopback_socket.h"

namespace {

// A frame as a server sends it: unmasked, FIN as given.
std::string ServerFrame(int opcode, const std::string& payload, bool fin = true, bool masked = false) {
  // The first byte holds the FIN bit 0x80 with the opcode in the low bits, so opcode 9 with FIN
  // gives 0x89 and without FIN 0x09.
  std::string frame(1, static_cast<char>((fin ? 0x80 : 0) | opcode));
  const char maskBit = masked ? static_cast<char>(0x80) : 0;
  // Payloads under 126 bytes fit the seven-bit length field; larger ones use the marker 126 and a
  // 16-bit big-endian length, so 300 bytes become 126, 0x01, 0x2C.
  if (payload.size() < 126) {
    frame += static_cast<char>(maskBit | static_cast<char>(payload.size()));
  } else {
    frame += static_cast<char>(maskBit | 126);
    frame += static_cast<char>(payload.size() >> 8);
    frame += static_cast<char>(payload.size() & 0xFF);
  }
  if (!masked) return frame + payload;
  // A fixed four-byte key is written after the length, and each payload byte is XORed with
  // key[index & 3], cycling through the key.
  const char key[4] = {0x11, 0x22, 0x33, 0x44};
  frame.append(key, 4);
  for (size_t index = 0; index < payload.size(); ++index) frame += static_cast<char>(payload[index] ^ key[index & 3]);
  return frame;
}

// A peer on loopback for one connection: it reads the request head, then runs its script.
class Peer {
 public:
  using Script = std::function<void(SOCKET socket, const std::string& head)>;

  // BindLoopback fills port_ for authority(). The backlog is 1 because each Peer serves one
  // connection.
  explicit Peer(Script script) {
    listener_ = BindLoopback(&port_);
    listen(listener_, 1);
    thread_ = std::thread([this, script] {
      // accept blocks until a client connects or the destructor closes the listener; in the second
      // case it fails and the thread ends without running the script.
      const SOCKET accepted = accept(listener_, nullptr, nullptr);
      if (accepted == INVALID_SOCKET) return;
      // A ten-second receive timeout keeps a client that never finishes its head from hanging this
      // thread, and with it the destructor's join.
      const DWORD timeout = 10000;
      setsockopt(accepted, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
      std::string head;
      char c;
      while (head.find("\r\n\r\n") == std::string::npos && recv(accepted, &c, 1, 0) == 1) head += c;
      script(accepted, head);
      closesocket(accepted);
    });
  }
  // Closing the listener first unblocks an accept still waiting; join then waits for the script,
  // so its writes to captured variables are done afterwards.
  ~Peer() {
    closesocket(listener_);
    thread_.join();
  }

  std::string authority() const { return "127.0.0.1:" + std::to_string(port_); }

  // One send call, with its result unchecked.
  static void Send(SOCKET socket, const std::string& bytes) {
    send(socket, bytes.data(), static_cast<int>(bytes.size()), 0);
  }

 private:
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::thread thread_;
};

const char kSwitching[] = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n";

// texts holds each whole text message in arrival order, answers each frame the receiver was asked
// to send back as opcode and payload, and why the reason the open or the read ended.
struct Received {
  std::vector<std::string> texts;
  std::vector<std::pair<int, std::string>> answers;
  std::string why;
};

// Opens a WebSocket to a peer that answers the upgrade and then sends frames; reads to the end.
Received ReadFromPeer(const std::string& frames, std::string* head = nullptr) {
  // The script runs on the peer thread but writes *head before sending, and the Peer's destructor
  // joins at return, so the caller can read head safely.
  Peer peer([&](SOCKET socket, const std::string& request) {
    if (head) *head = request;
    // The first frames ride in the handshake's own packet, as servers may send them.
    Peer::Send(socket, kSwitching + frames);
  });
  Received received;
  // OpenWebSocket stores here any bytes it read past the handshake; passing them to ReadWebSocket
  // keeps frames that came with the 101 answer from being lost.
  std::string leftover;
  const Socket socket = OpenWebSocket("ws://" + peer.authority() + "/devtools/browser/x", leftover, received.why);
  // On a failed open, why already holds OpenWebSocket's reason and no frames are read.
  if (!socket) return received;
  WebSocketReceiver receiver;
  receiver.onText = [&](const std::string& text) { received.texts.push_back(text); };
  receiver.answer = [&](int opcode, std::string payload) { received.answers.emplace_back(opcode, std::move(payload)); };
  received.why = ReadWebSocket(socket.get(), std::move(leftover), receiver);
  return received;
}

// The sizes sit on each boundary of the length forms: 125 is the last seven-bit length, 126 the
// first 16-bit one, 65535 the last 16-bit one and 65536 the first 64-bit one.
TEST(WebSocket, ClientFramesAreWholeMaskedAndCarryThePayload) {
  for (const size_t size : {size_t{0}, size_t{125}, size_t{126}, size_t{65535}, size_t{65536}}) {
    SCOPED_TRACE(size);
    std::string payload(size, '\0');
    // index * 7 gives every position a different byte, so a key applied at the wrong offset
    // changes the result.
    for (size_t index = 0; index < size; ++index) payload[index] = static_cast<char>(index * 7);
    const std::string frame = WebSocketFrame(kText, payload);
    // Even an empty payload needs two header bytes and a four-byte mask key.
    ASSERT_GE(frame.size(), 6u);
    EXPECT_EQ(0x80 | kText, static_cast<unsigned char>(frame[0]));
    ASSERT_TRUE(static_cast<unsigned char>(frame[1]) & 0x80) << "unmasked";
    size_t length = static_cast<unsigned char>(frame[1]) & 0x7F;
    size_t at = 2;
    // The extended length is read big-endian: marker 126 is followed by 2 bytes, marker 127 by 8.
    if (length >= 126) {
      const size_t bytes = length == 126 ? 2 : 8;
      length = 0;
      for (size_t index = 0; index < bytes; ++index) length = length << 8 | static_cast<unsigned char>(frame[at + index]);
      at += bytes;
    }
    // For 125 the header is 2 bytes, for 126 and 65535 it is 4, and for 65536 it is 10.
    EXPECT_EQ(size < 126 ? 2u : size <= 0xFFFF ? 4u : 10u, at) << "the shortest length form";
    ASSERT_EQ(size, length);
    const std::string key = frame.substr(at, 4);
    // The frame must end exactly where the payload does: one whole frame with nothing after it.
    ASSERT_EQ(at + 4 + size, frame.size());
    std::string unmasked = frame.substr(at + 4);
    for (size_t index = 0; index < unmasked.size(); ++index) unmasked[index] ^= key[index & 3];
    EXPECT_EQ(payload, unmasked);
  }
}

// The stream interleaves a ping between a fragment and its continuation, so "hello " and "world"
// must come out as one message while the ping is answered on its own. The binary frame yields
// nothing, the masked server frame is unmasked, and the pong gets no answer. The close is answered
// with its two code bytes only, and the text after it is still delivered.
TEST(WebSocket, ReadsFragmentsAndMaskedFramesAnswersControlFramesAndSkipsBinary) {
  std::string head;
  const Received received = ReadFromPeer(ServerFrame(kText, "first") + ServerFrame(kText, "hello ", false) +
                                             ServerFrame(kPing, "p") + ServerFrame(kContinuation, "world") +
                                             ServerFrame(kBinary, "\x01\x02") + ServerFrame(kText, "masked", true, true) +
                                             ServerFrame(kPong, "") + ServerFrame(kClose, "\x03\xE8" "bye") +
                                             ServerFrame(kText, "after the close"),
                                         &head);
  EXPECT_EQ(0u, head.find("GET /devtools/browser/x HTTP/1.1\r\n")) << head;
  EXPECT_NE(std::string::npos, head.find("\r\nUpgrade: websocket\r\n")) << head;
  EXPECT_NE(std::string::npos, head.find("\r\nSec-WebSocket-Version: 13\r\n")) << head;
  const std::vector<std::string> texts = {"first", "hello world", "masked", "after the close"};
  EXPECT_EQ(texts, received.texts);
  const std::vector<std::pair<int, std::string>> answers = {{kPong, "p"}, {kClose, "\x03\xE8"}};
  EXPECT_EQ(answers, received.answers);
  // The code comes from the close payload's first two bytes, 0x03 0xE8, which is 0x03E8 = 1000.
  EXPECT_EQ("Chromium closed the connection (code 1000)", received.why);
}

// Each case expects only part of the reason. A text frame followed by the socket closing, with no
// close frame, ends the connection; 0xC1 sets FIN, RSV1 (0x40) and opcode 1; opcode 11 lies in the
// control range 8 to 15 without being one of the known control frames.
TEST(WebSocket, EndsOnABrokenStreamAndSaysWhy) {
  const struct {
    const char* name;
    std::string frames;
    const char* why;
  } cases[] = {
      {"ended by the peer", ServerFrame(kText, "a"), "ended the connection"},
      {"continuation with nothing to continue", ServerFrame(kContinuation, "a"), "sequence"},
      {"a new message inside a fragmented one", ServerFrame(kText, "a", false) + ServerFrame(kText, "b"), "sequence"},
      {"reserved bits", std::string("\xC1\x00", 2), "reserved bits"},
      {"a fragmented control frame", ServerFrame(kPing, "a", false), "malformed control frame"},
      {"an unknown control frame", ServerFrame(11, ""), "unknown control frame"},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    const Received received = ReadFromPeer(entry.frames);
    EXPECT_NE(std::string::npos, received.why.find(entry.why)) << received.why;
  }
}

// Each failure is checked at a different stage: a non-ws scheme before connecting, a closed port
// at connect, and a non-101 status after the request. why is cleared between them because the last
// two expect their reason at position 0.
TEST(WebSocket, OpenFailsWithTheReason) {
  std::string leftover, why;
  EXPECT_FALSE(OpenWebSocket("http://127.0.0.1:1/x", leftover, why));
  EXPECT_NE(std::string::npos, why.find("no ws:// URL")) << why;

  why.clear();
  const std::string closed = "127.0.0.1:" + std::to_string(ClosedLoopbackPort());
  EXPECT_FALSE(OpenWebSocket("ws://" + closed + "/x", leftover, why));
  EXPECT_EQ(0u, why.find("cannot connect to " + closed)) << why;

  why.clear();
  Peer refusing([](SOCKET socket, const std::string&) { Peer::Send(socket, "HTTP/1.1 200 OK\r\n\r\n"); });
  EXPECT_FALSE(OpenWebSocket("ws://" + refusing.authority() + "/x", leftover, why));
  EXPECT_EQ("the WebSocket upgrade answered HTTP 200", why);
}

// The cases cover a body limited by Content-Length, a body read until close, a non-200 status, a
// Content-Length larger than what arrives before close, and a first line that is not an HTTP
// status line.
TEST(WebSocket, HttpGetReadsTheBodyOfAnOkAnswerOnly) {
  const struct {
    const char* name;
    std::string answer;
    bool ok;
    const char* bodyOrWhy;
  } cases[] = {
      {"by its length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", true, "hello"},
      {"to the end", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n{\"a\":1}", true, "{\"a\":1}"},
      {"an error status", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", false, "GET /json/version answered HTTP 404"},
      {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nshort", false, "/json/version ended early"},
      {"no HTTP", "SSH-2.0\r\n\r\n", false, "Chromium's answer is no HTTP"},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    std::string head;
    // head is written before the answer is sent, so it is set by the time HttpGet returns. The
    // Peer is destroyed at the end of each iteration, so every case gets a fresh port.
    Peer peer([&](SOCKET socket, const std::string& request) {
      head = request;
      Peer::Send(socket, entry.answer);
    });
    std::string body, why;
    EXPECT_EQ(entry.ok, HttpGet(peer.authority(), "/json/version", body, why));
    EXPECT_EQ(entry.bodyOrWhy, entry.ok ? body : why);
    // The request must begin with the GET line followed straight away by a Host header naming the
    // authority.
    EXPECT_EQ(0u, head.find("GET /json/version HTTP/1.1\r\nHost: " + peer.authority() + "\r\n")) << head;
  }
}

}  // namespace
