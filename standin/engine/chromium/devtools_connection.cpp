#include "engine/chromium/devtools_connection.h"

#include <windows.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "base/dispatcher.h"
#include "base/handles.h"
#include "base/journal.h"
#include "base/text.h"
#include "engine/chromium/web_socket.h"

namespace {

constexpr auto kCloseWait = std::chrono::seconds(5);
// How long the owner waits, twice at most, for the threads to end as the connection goes.
constexpr DWORD kTeardownWait = 1000;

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
  Socket socket;

  KernelHandle threads[2];  // the reader (it connects first) and the writer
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

// Connects the WebSocket that /json/version names; answers the socket, with any bytes that came
// after the handshake in leftover.
Socket ConnectToBrowser(State& state, std::string& leftover, std::string& why) {
  const std::string endpoint = ToUtf8(state.endpoint);
  std::string body;
  if (!HttpGet(endpoint, "/json/version", body, why)) return {};
  const std::optional<Json> version = Json::Parse(body);
  const std::string url = version ? (*version)["webSocketDebuggerUrl"].String() : std::string();
  if (url.compare(0, 5, "ws://") != 0) {
    why = "/json/version from " + endpoint + " names no ws:// webSocketDebuggerUrl";
    return {};
  }
  {
    Lock lock(state.mutex);
    if (state.closing && state.outbox.empty()) {
      why = "closed before it was open";
      return {};
    }
  }
  return OpenWebSocket(url, leftover, why);
}

void WriteFrames(const std::shared_ptr<State>& state) {
  Lock lock(state->mutex);
  for (;;) {
    // It starts with the connection and waits for the reader to open the socket.
    state->changed.wait(lock, [&] {
      return state->down || (state->socket && (state->closing || !state->outbox.empty()));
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
    const SOCKET socket = state->socket.get();
    lock.unlock();
    const bool sent = SendAllBytes(socket, WebSocketFrame(next.opcode, next.payload));
    const int error = sent ? 0 : WSAGetLastError();
    lock.lock();
    if (!sent) {
      state->sendFailure = WinsockErrorText("cannot send to Chromium", error);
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

void RunConnection(const std::shared_ptr<State>& state) {
  if (!StartWinsock()) return Lose(state, "Winsock did not start");
  std::string leftover, why;
  Socket connected = ConnectToBrowser(*state, leftover, why);
  if (!connected) return Lose(state, why);
  const SOCKET socket = connected.get();
  {
    Lock lock(state->mutex);
    state->socket = std::move(connected);
  }
  state->changed.notify_all();
  Journalf("devtools: connected to %ls", state->endpoint.c_str());
  WebSocketReceiver receiver;
  receiver.onText = [&state](const std::string& text) { Handle(state, text); };
  receiver.answer = [&state](int opcode, std::string payload) { Enqueue(*state, opcode, std::move(payload)); };
  why = ReadWebSocket(socket, std::move(leftover), receiver);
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
KernelHandle StartThread(const std::shared_ptr<State>& state, ThreadBody body) {
  auto* start = new ThreadStart{state, body};
  KernelHandle thread(CreateThread(nullptr, 0, RunThread, start, 0, nullptr));
  if (!thread) delete start;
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
  if (!state_->threads[0]) {
    Lose(state_, "no thread for the connection");
    return;
  }
  state_->threads[1] = StartThread(state_, WriteFrames);
  if (!state_->threads[1]) {
    Lock lock(state_->mutex);
    state_->sendFailure = "no thread to send with";
    if (state_->socket) shutdown(state_->socket.get(), SD_BOTH);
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
  for (const KernelHandle& thread : state.threads) {
    if (thread) threads[count++] = thread.get();
  }
  if (count > 0 && WaitForMultipleObjects(count, threads, TRUE, kTeardownWait) == WAIT_TIMEOUT) {
    {
      Lock lock(state.mutex);
      if (state.socket) shutdown(state.socket.get(), SD_BOTH);
    }
    WaitForMultipleObjects(count, threads, TRUE, kTeardownWait);
  }
  for (KernelHandle& thread : state.threads) thread.reset();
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
