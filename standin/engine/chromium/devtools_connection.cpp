#include "engine/chromium/devtools_connection.h"

// The WebSocket is our own, over Winsock, rather than WinHTTP's. Under Wine 8 WinHTTP's did carry
// a send while another thread sat in a synchronous receive, but closing its handle left that
// receive blocked for good, so a Chromium that stops answering would hold the worker forever.
// A plain socket is full duplex, shutdown() ends a blocked recv, and framing and size limits stay
// in our hands; the protocol's part (masked text frames, fragments, ping, close) is small.

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "dispatcher.h"
#include "engine/chromium/screencast_frame.h"  // EncodeBase64
#include "journal.h"

namespace {

constexpr std::size_t kMaxMessage = 64u << 20;  // screencast frames run to several MB
constexpr std::size_t kMaxHead = 64u << 10;
constexpr std::size_t kMaxVersionBody = 1u << 20;
constexpr DWORD kSetupTimeoutMs = 10000;
constexpr auto kCloseWait = std::chrono::seconds(5);
// How long the owner waits, twice at most, for the threads to end as the connection goes.
constexpr DWORD kTeardownWait = 1000;

enum Opcode { kContinuation = 0, kText = 1, kBinary = 2, kClose = 8, kPing = 9, kPong = 10 };

}  // namespace

// Shared by the owner, the posted deliveries and the two socket threads (the worker, which
// connects and then reads, and the writer).
struct DevToolsConnection::State {
  struct Outgoing {
    int opcode = kText;
    std::string payload;
  };
  struct Incoming {
    enum class Type { kReply, kEvent, kLost } type = Type::kReply;
    int id = 0;
    Reply reply;  // for kLost, why in its error
    std::string method;
    Json params;
    std::string sessionId;
  };

  std::wstring endpoint;
  ThreadPoster poster;

  // The owner's thread only.
  EventHandler onEvent;
  LostHandler onLost;
  std::map<int, ReplyHandler> pending;
  int lastId = 0;
  bool destroyed = false;
  bool lost = false;
  std::string lostWhy;

  // Under mutex.
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Outgoing> outbox;
  std::deque<Incoming> inbox;  // for the owner, drained by one posted message at a time
  bool closing = false;        // the owner is gone: send what is queued, then close
  bool down = false;           // the socket is finished with; nothing more goes out
  std::string sendFailure;
  SOCKET socket = INVALID_SOCKET;

  HANDLE threads[2] = {nullptr, nullptr};  // the reader (it connects first) and the writer

  ~State() {
    if (socket != INVALID_SOCKET) closesocket(socket);
  }
};

namespace {

using State = DevToolsConnection::State;
using Lock = std::unique_lock<std::mutex>;

// The owner's side: everything runs on the thread that made the connection.

void Deliver(State& state, State::Incoming& incoming) {
  switch (incoming.type) {
    case State::Incoming::Type::kReply: {
      const auto found = state.pending.find(incoming.id);
      if (found == state.pending.end()) return;
      const DevToolsConnection::ReplyHandler handler = std::move(found->second);
      state.pending.erase(found);
      handler(incoming.reply);
      return;
    }
    case State::Incoming::Type::kEvent: {
      if (!state.onEvent) return;
      // A copy: the handler may destroy the connection, and with it state.onEvent.
      const DevToolsConnection::EventHandler handler = state.onEvent;
      handler(incoming.method, incoming.params, incoming.sessionId);
      return;
    }
    case State::Incoming::Type::kLost: {
      state.lost = true;
      state.lostWhy = incoming.reply.error;
      // One at a time: any handler may destroy the connection or send again.
      while (!state.destroyed && !state.pending.empty()) {
        const DevToolsConnection::ReplyHandler handler = std::move(state.pending.begin()->second);
        state.pending.erase(state.pending.begin());
        handler(incoming.reply);
      }
      if (state.destroyed || !state.onLost) return;
      const DevToolsConnection::LostHandler handler = std::move(state.onLost);
      state.onLost = nullptr;
      handler(incoming.reply.error);
      return;
    }
  }
}

void Drain(const std::shared_ptr<State>& state) {
  while (!state->destroyed) {
    State::Incoming next;
    {
      Lock lock(state->mutex);
      if (state->inbox.empty()) return;
      next = std::move(state->inbox.front());
      state->inbox.pop_front();
    }
    Deliver(*state, next);
  }
}

// The socket threads' side.

// One posted message per batch rather than one per protocol message: a burst of events cannot
// fill the owner's message queue, and order holds either way.
void Post(const std::shared_ptr<State>& state, State::Incoming incoming) {
  bool wake = false;
  {
    Lock lock(state->mutex);
    if (state->closing) return;
    wake = state->inbox.empty();
    state->inbox.push_back(std::move(incoming));
  }
  if (wake) state->poster.Post([state] { Drain(state); });
}

void Enqueue(State& state, int opcode, std::string payload) {
  {
    Lock lock(state.mutex);
    if (state.down) return;
    state.outbox.push_back({opcode, std::move(payload)});
  }
  state.changed.notify_all();
}

void Lose(const std::shared_ptr<State>& state, std::string why) {
  bool closing;
  {
    Lock lock(state->mutex);
    state->down = true;
    state->outbox.clear();
    if (!state->sendFailure.empty()) why = state->sendFailure;
    closing = state->closing;
  }
  state->changed.notify_all();
  if (closing) {
    Journalf("devtools: closed");
    return;
  }
  Journalf("devtools: connection lost: %s", why.c_str());
  State::Incoming lost;
  lost.type = State::Incoming::Type::kLost;
  lost.reply.error = std::move(why);
  Post(state, std::move(lost));
}

std::string ErrorText(const char* what, int error) {
  return std::string(what) + " (error " + std::to_string(error) + ")";
}

// Not for secrecy: the key and the masks only have to vary, and nothing sits between us and a
// loopback Chromium.
std::uint32_t NextRandom() {
  thread_local std::uint64_t seed = [] {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<std::uint64_t>(now.QuadPart) ^ (static_cast<std::uint64_t>(GetCurrentThreadId()) << 32) ^
           0x9E3779B97F4A7C15ull;
  }();
  seed ^= seed << 13;
  seed ^= seed >> 7;
  seed ^= seed << 17;
  return static_cast<std::uint32_t>(seed >> 16);
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

// "host:port" or "[v6]:port".
bool SplitAuthority(const std::string& authority, std::string& host, std::string& port) {
  std::size_t colon;
  if (!authority.empty() && authority[0] == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string::npos || close + 1 >= authority.size() || authority[close + 1] != ':') return false;
    host = authority.substr(1, close - 1);
    colon = close + 1;
  } else {
    colon = authority.rfind(':');
    if (colon == std::string::npos) return false;
    host = authority.substr(0, colon);
  }
  port = authority.substr(colon + 1);
  if (host.empty() || port.empty() || port.size() > 5) return false;
  if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  const long number = std::strtol(port.c_str(), nullptr, 10);
  return number > 0 && number <= 65535;
}

void SetTimeouts(SOCKET socket, DWORD milliseconds) {
  setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&milliseconds), sizeof milliseconds);
  setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&milliseconds), sizeof milliseconds);
}

SOCKET Connect(const std::string& authority, std::string& why) {
  std::string host, port;
  if (!SplitAuthority(authority, host, port)) {
    why = "no host and port in \"" + authority + "\"";
    return INVALID_SOCKET;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  if (const int error = getaddrinfo(host.c_str(), port.c_str(), &hints, &found)) {
    why = ErrorText(("cannot resolve " + host).c_str(), error);
    return INVALID_SOCKET;
  }
  int error = 0;
  SOCKET connected = INVALID_SOCKET;
  for (addrinfo* address = found; address && connected == INVALID_SOCKET; address = address->ai_next) {
    SOCKET candidate = socket(address->ai_family, address->ai_socktype, address->ai_protocol);
    if (candidate == INVALID_SOCKET) {
      error = WSAGetLastError();
      continue;
    }
    if (connect(candidate, address->ai_addr, static_cast<int>(address->ai_addrlen)) == 0) {
      connected = candidate;
    } else {
      error = WSAGetLastError();
      closesocket(candidate);
    }
  }
  freeaddrinfo(found);
  if (connected == INVALID_SOCKET) {
    why = ErrorText(("cannot connect to " + authority).c_str(), error);
    return INVALID_SOCKET;
  }
  SetTimeouts(connected, kSetupTimeoutMs);
  const BOOL noDelay = TRUE;  // commands are small and wait for their replies
  setsockopt(connected, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
  return connected;
}

bool SendAll(SOCKET socket, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    const int chunk = static_cast<int>(std::min<std::size_t>(data.size() - sent, 1u << 20));
    const int result = send(socket, data.data() + sent, chunk, 0);
    if (result <= 0) return false;
    sent += static_cast<std::size_t>(result);
  }
  return true;
}

// Reads exact amounts from the socket, first from what the HTTP head left over.
class SocketReader {
 public:
  SocketReader(SOCKET socket, std::string buffered) : socket_(socket), buffered_(std::move(buffered)) {}

  bool Read(void* destination, std::size_t size) {
    char* out = static_cast<char*>(destination);
    for (;;) {
      const std::size_t take = std::min(size, buffered_.size() - offset_);
      std::memcpy(out, buffered_.data() + offset_, take);
      offset_ += take;
      out += take;
      size -= take;
      if (size == 0) return true;
      // Large payloads go straight to their place; small reads share one buffered recv.
      if (size >= kChunk) {
        const int got = recv(socket_, out, static_cast<int>(std::min<std::size_t>(size, 1u << 20)), 0);
        if (got <= 0) return Fail(got);
        out += got;
        size -= static_cast<std::size_t>(got);
        if (size == 0) return true;
      } else {
        buffered_.resize(kChunk);
        offset_ = 0;
        const int got = recv(socket_, &buffered_[0], static_cast<int>(kChunk), 0);
        buffered_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        if (got <= 0) return Fail(got);
      }
    }
  }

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

  bool Fail(int result) {
    why_ = result == 0 ? "Chromium ended the connection" : ErrorText("the connection failed", WSAGetLastError());
    return false;
  }

  SOCKET socket_;
  std::string buffered_;
  std::size_t offset_ = 0;
  std::string why_;
};

struct HttpResponse {
  int status = 0;
  std::string head;  // lower case, for header lookups
  std::string rest;  // what came after the head
};

bool Exchange(SOCKET socket, const std::string& request, HttpResponse& response, std::string& why) {
  if (!SendAll(socket, request)) {
    why = ErrorText("cannot send to Chromium", WSAGetLastError());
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
                     : ErrorText("no answer from Chromium", WSAGetLastError());
      return false;
    }
    data.append(chunk, static_cast<std::size_t>(got));
  }
  response.head = Lower(data.substr(0, end + 2));
  response.rest = data.substr(end + 4);
  if (response.head.compare(0, 7, "http/1.") != 0 || response.head.size() < 12) {
    why = "Chromium's answer is no HTTP";
    return false;
  }
  response.status = std::atoi(response.head.c_str() + 9);
  return true;
}

// A header's value, trimmed; empty when absent.
std::string Header(const HttpResponse& response, const std::string& lowerName) {
  const std::size_t at = response.head.find("\r\n" + lowerName + ":");
  if (at == std::string::npos) return {};
  std::size_t start = at + lowerName.size() + 3;
  std::size_t end = response.head.find("\r\n", start);
  while (start < end && response.head[start] == ' ') ++start;
  while (end > start && response.head[end - 1] == ' ') --end;
  return response.head.substr(start, end - start);
}

bool FetchVersion(const std::string& endpoint, std::string& body, std::string& why) {
  const SOCKET socket = Connect(endpoint, why);
  if (socket == INVALID_SOCKET) return false;
  HttpResponse response;
  bool ok = Exchange(socket,
                     "GET /json/version HTTP/1.1\r\nHost: " + endpoint + "\r\nConnection: close\r\n\r\n",
                     response, why);
  if (ok && response.status != 200) {
    why = "GET /json/version answered HTTP " + std::to_string(response.status);
    ok = false;
  }
  if (ok) {
    // Chromium gives a Content-Length; without one the body runs to the end of the connection.
    const std::string lengthText = Header(response, "content-length");
    const std::size_t length = lengthText.empty() ? kMaxVersionBody : std::strtoul(lengthText.c_str(), nullptr, 10);
    body = std::move(response.rest);
    char chunk[4096];
    while (body.size() < length && body.size() <= kMaxVersionBody) {
      const int got = recv(socket, chunk, sizeof chunk, 0);
      if (got <= 0) break;
      body.append(chunk, static_cast<std::size_t>(got));
    }
    if (!lengthText.empty() && body.size() < length) {
      why = "/json/version ended early";
      ok = false;
    }
  }
  closesocket(socket);
  return ok;
}

// Connects the WebSocket that /json/version names; answers the socket, with any bytes that came
// after the handshake in leftover.
SOCKET OpenWebSocket(State& state, std::string& leftover, std::string& why) {
  const std::string endpoint = ToUtf8(state.endpoint);
  std::string body;
  if (!FetchVersion(endpoint, body, why)) return INVALID_SOCKET;
  const std::optional<Json> version = Json::Parse(body);
  const std::string url = version ? (*version)["webSocketDebuggerUrl"].String() : std::string();
  const std::string scheme = "ws://";
  if (url.compare(0, scheme.size(), scheme) != 0) {
    why = "/json/version from " + endpoint + " names no ws:// webSocketDebuggerUrl";
    return INVALID_SOCKET;
  }
  const std::size_t slash = url.find('/', scheme.size());
  const std::string authority = url.substr(scheme.size(), slash - scheme.size());
  const std::string path = slash == std::string::npos ? "/" : url.substr(slash);
  {
    Lock lock(state.mutex);
    if (state.closing && state.outbox.empty()) {
      why = "closed before it was open";
      return INVALID_SOCKET;
    }
  }

  const SOCKET socket = Connect(authority, why);
  if (socket == INVALID_SOCKET) return INVALID_SOCKET;
  unsigned char key[16];
  for (unsigned char& byte : key) byte = static_cast<unsigned char>(NextRandom());
  HttpResponse response;
  // Sec-WebSocket-Accept goes unchecked: it guards against servers that speak no WebSocket,
  // and the address came from Chromium itself a moment ago.
  const std::string upgrade = "GET " + path + " HTTP/1.1\r\nHost: " + authority +
                              "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " +
                              EncodeBase64(key, sizeof key) + "\r\nSec-WebSocket-Version: 13\r\n\r\n";
  if (!Exchange(socket, upgrade, response, why)) {
    closesocket(socket);
    return INVALID_SOCKET;
  }
  if (response.status != 101 || Header(response, "upgrade") != "websocket") {
    why = "the WebSocket upgrade answered HTTP " + std::to_string(response.status);
    closesocket(socket);
    return INVALID_SOCKET;
  }
  SetTimeouts(socket, 0);  // events may be minutes apart
  leftover = std::move(response.rest);
  return socket;
}

std::string Frame(int opcode, const std::string& payload) {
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
  std::memcpy(key, &mask, sizeof key);
  frame.append(key, sizeof key);
  const std::size_t start = frame.size();
  frame += payload;
  for (std::size_t index = 0; index < payload.size(); ++index) frame[start + index] ^= key[index & 3];
  return frame;
}

void WriteFrames(const std::shared_ptr<State>& state) {
  Lock lock(state->mutex);
  for (;;) {
    // It starts with the connection and waits for the reader to open the socket.
    state->changed.wait(lock, [&] {
      return state->down || (state->socket != INVALID_SOCKET && (state->closing || !state->outbox.empty()));
    });
    if (state->down) return;
    State::Outgoing next;
    if (!state->outbox.empty()) {
      next = std::move(state->outbox.front());
      state->outbox.pop_front();
    } else {
      next.opcode = kClose;  // the owner is gone and everything it sent is out
      next.payload = {static_cast<char>(1000 >> 8), static_cast<char>(1000 & 0xFF)};
    }
    const SOCKET socket = state->socket;
    lock.unlock();
    const bool sent = SendAll(socket, Frame(next.opcode, next.payload));
    const int error = sent ? 0 : WSAGetLastError();
    lock.lock();
    if (!sent) {
      state->sendFailure = ErrorText("cannot send to Chromium", error);
      shutdown(socket, SD_BOTH);  // the reader ends and reports it
      return;
    }
    if (next.opcode == kClose) {
      // The reader ends when Chromium closes its side; one that never does is cut off.
      if (!state->changed.wait_for(lock, kCloseWait, [&] { return state->down; })) shutdown(socket, SD_BOTH);
      return;
    }
  }
}

void Handle(const std::shared_ptr<State>& state, const std::string& text) {
  std::optional<Json> parsed = Json::Parse(text);
  if (!parsed || parsed->kind() != Json::Kind::kObject) {
    Journalf("devtools: skipped a message that is no JSON object: %.200s", text.c_str());
    return;
  }
  Json& message = *parsed;
  State::Incoming incoming;
  if (message.Has("id")) {
    const double id = message["id"].Number(-1);
    if (!(id >= 1 && id <= INT_MAX && id == std::floor(id))) {
      Journalf("devtools: skipped a reply with a bad id: %.200s", text.c_str());
      return;
    }
    incoming.id = static_cast<int>(id);
    if (message.Has("error")) {
      incoming.reply.error = message["error"]["message"].String();
      if (incoming.reply.error.empty()) incoming.reply.error = "the command failed: " + message["error"].Write();
    } else {
      incoming.reply.ok = true;
      incoming.reply.result = message.Take("result");
    }
  } else if (message["method"].kind() == Json::Kind::kString) {
    incoming.type = State::Incoming::Type::kEvent;
    incoming.method = message["method"].String();
    incoming.params = message.Take("params");
    incoming.sessionId = message["sessionId"].String();
  } else {
    Journalf("devtools: skipped a message that is neither reply nor event: %.200s", text.c_str());
    return;
  }
  Post(state, std::move(incoming));
}

// Reads frames until the connection ends; answers why it ended. A broken frame sequence ends it
// (frames cannot be told apart after one), a message that is no protocol message is skipped.
std::string ReadFrames(const std::shared_ptr<State>& state, std::string leftover) {
  SocketReader reader(state->socket, std::move(leftover));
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
    if (head[0] & 0x70) return "Chromium sent a frame with reserved bits set";
    std::uint64_t size = head[1] & 0x7F;
    if (size >= 126) {
      unsigned char extended[8];
      const std::size_t bytes = size == 126 ? 2 : 8;
      if (!reader.Read(extended, bytes)) return reader.why();
      size = 0;
      for (std::size_t index = 0; index < bytes; ++index) size = size << 8 | extended[index];
      if (size >> 63) return "Chromium sent a frame of impossible length";
    }
    // A server sends unmasked frames; masked ones are taken too.
    const bool masked = head[1] & 0x80;
    unsigned char mask[4] = {0, 0, 0, 0};
    if (masked && !reader.Read(mask, sizeof mask)) return reader.why();

    if (opcode >= kClose) {
      if (!fin || size > 125) return "Chromium sent a malformed control frame";
      std::string payload(static_cast<std::size_t>(size), '\0');
      if (!reader.Read(&payload[0], payload.size())) return reader.why();
      for (std::size_t index = 0; index < payload.size(); ++index) payload[index] ^= mask[index & 3];
      if (opcode == kPing) {
        Enqueue(*state, kPong, payload);
      } else if (opcode == kClose && closedWhy.empty()) {
        const int code = payload.size() >= 2 ? (static_cast<unsigned char>(payload[0]) << 8 |
                                                static_cast<unsigned char>(payload[1]))
                                             : 1005;
        closedWhy = "Chromium closed the connection (code " + std::to_string(code) + ")";
        // Answer in kind and read on until Chromium ends the connection.
        Enqueue(*state, kClose, payload.substr(0, 2));
      } else if (opcode != kClose && opcode != kPong) {
        return "Chromium sent an unknown control frame";
      }
      continue;
    }

    if (opcode == kContinuation ? !inMessage : (opcode != kText && opcode != kBinary) || inMessage) {
      return "Chromium broke the sequence of frames";
    }
    if (opcode != kContinuation) {
      inMessage = true;
      binary = opcode == kBinary;
      oversized = false;
      message.clear();
    }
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
      Journalf("devtools: skipped a message over %lu MiB", static_cast<unsigned long>(kMaxMessage >> 20));
    } else if (binary) {
      Journalf("devtools: skipped a binary message of %lu bytes", static_cast<unsigned long>(message.size()));
    } else {
      Handle(state, message);
    }
    if (message.capacity() > (1u << 20)) {
      std::string().swap(message);  // one large frame need not pin its memory
    } else {
      message.clear();
    }
  }
}

void RunConnection(const std::shared_ptr<State>& state) {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) return Lose(state, "Winsock did not start");
  std::string leftover, why;
  const SOCKET socket = OpenWebSocket(*state, leftover, why);
  if (socket == INVALID_SOCKET) return Lose(state, why);
  {
    Lock lock(state->mutex);
    state->socket = socket;
  }
  state->changed.notify_all();
  Journalf("devtools: connected to %ls", state->endpoint.c_str());
  why = ReadFrames(state, std::move(leftover));
  shutdown(socket, SD_BOTH);  // also after a broken frame, and it frees a writer stuck in send
  Lose(state, why);
}

using ThreadBody = void (*)(const std::shared_ptr<State>&);
struct ThreadStart {
  std::shared_ptr<State> state;
  ThreadBody body;
};

DWORD WINAPI RunThread(void* parameter) {
  const std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(parameter));
  start->body(start->state);
  return 0;
}

// The system's own threads, so that the owner can wait for them to end.
HANDLE StartThread(const std::shared_ptr<State>& state, ThreadBody body) {
  auto* start = new ThreadStart{state, body};
  const HANDLE thread = CreateThread(nullptr, 0, RunThread, start, 0, nullptr);
  if (thread == nullptr) delete start;
  return thread;
}

}  // namespace

DevToolsConnection::DevToolsConnection(const std::wstring& endpoint, EventHandler onEvent, LostHandler onLost)
    : state_(std::make_shared<State>()) {
  state_->endpoint = endpoint;
  state_->poster = PosterForThisThread();
  state_->onEvent = std::move(onEvent);
  state_->onLost = std::move(onLost);
  state_->threads[0] = StartThread(state_, RunConnection);
  if (state_->threads[0] == nullptr) {
    Lose(state_, "no thread for the connection");
    return;
  }
  state_->threads[1] = StartThread(state_, WriteFrames);
  if (state_->threads[1] == nullptr) {
    Lock lock(state_->mutex);
    state_->sendFailure = "no thread to send with";
    if (state_->socket != INVALID_SOCKET) shutdown(state_->socket, SD_BOTH);
  }
}

DevToolsConnection::~DevToolsConnection() {
  State& state = *state_;
  state.destroyed = true;
  // The owner's handlers end here, on its thread, whichever thread lets the state go last.
  state.onEvent = nullptr;
  state.onLost = nullptr;
  state.pending.clear();
  {
    Lock lock(state.mutex);
    state.closing = true;
    state.inbox.clear();
  }
  state.changed.notify_all();
  // The threads finish the close and end before the owner goes on: a thread still at work when
  // the process exits can be killed holding a lock that the exit then waits for, and the process
  // never ends (seen under Wine). Chromium on loopback answers a close within milliseconds; one
  // that does not is cut off.
  HANDLE threads[2];
  DWORD count = 0;
  for (HANDLE thread : state.threads) {
    if (thread != nullptr) threads[count++] = thread;
  }
  if (count > 0 && WaitForMultipleObjects(count, threads, TRUE, kTeardownWait) == WAIT_TIMEOUT) {
    {
      Lock lock(state.mutex);
      if (state.socket != INVALID_SOCKET) shutdown(state.socket, SD_BOTH);
    }
    WaitForMultipleObjects(count, threads, TRUE, kTeardownWait);
  }
  for (DWORD index = 0; index < count; ++index) CloseHandle(threads[index]);
}

void DevToolsConnection::Send(const std::string& method, Json params, ReplyHandler onReply,
                              const std::string& sessionId) {
  State& state = *state_;
  if (state.lost) {
    if (onReply) {
      state.poster.Post([state = state_, onReply = std::move(onReply)] {
        if (state->destroyed) return;
        Reply reply;
        reply.error = "the DevTools connection is gone: " + state->lostWhy;
        onReply(reply);
      });
    }
    return;
  }
  const int id = ++state.lastId;
  Json message = Json::Object(
      {{"id", id}, {"method", method}, {"params", params.IsNull() ? Json::Object() : std::move(params)}});
  if (!sessionId.empty()) message.Set("sessionId", sessionId);
  if (onReply) state.pending[id] = std::move(onReply);
  Enqueue(state, kText, message.Write());
}
