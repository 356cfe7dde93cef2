/*
 * Checks DevToolsConnection against FakeChromium, a loopback server that first answers the version
 * HTTP request, then accepts the WebSocket upgrade and runs a per-test script on its own thread,
 * exchanging frames through FakeSocket. When the environment names one, it also checks against a
 * real Chromium. Recorder wraps the connection and logs every event, reply and loss as a line in
 * arrival order. It fails the test if any of these arrives while a call into the connection is
 * still running, so deliveries must come later, from PumpUntil or PumpFor. The server's notes are
 * guarded by a mutex, and each test compares them only after Join has let the script finish.
 */
#include "engine/chromium/devtools_connection.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_socket.h"
#include "support/pump.h"

namespace {

using Reply = DevToolsConnection::Reply;

// How long a test waits for what the connection delivers.
constexpr DWORD kDeliveryLimit = 15000;

// A connection whose deliveries are written down as lines, in the order they came. Every
// delivery also checks that it did not come from inside a call into the connection.
struct Recorder {
  std::unique_ptr<DevToolsConnection> connection;
  std::vector<std::string> log;
  int lost = 0;
  std::string lostWhy;
  bool insideCall = false;
  // Runs after the event is logged; tests use it to watch methods without logging payloads, or to
  // destroy the connection from inside a delivery.
  std::function<void(const std::string& method)> onEvent;

  // insideCall is raised around construction, so a handler that fires inside the constructor fails
  // the test.
  void Open(const std::wstring& endpoint) {
    insideCall = true;
    connection = std::make_unique<DevToolsConnection>(
        endpoint,
        [this](const std::string& method, const Json& params, const std::string& sessionId) {
          EXPECT_FALSE(insideCall);
          log.push_back("event " + method + " " + params.Write() + (sessionId.empty() ? "" : " @" + sessionId));
          if (onEvent) onEvent(method);
        },
        [this](const std::string& why) {
          EXPECT_FALSE(insideCall);
          ++lost;
          lostWhy = why;
          log.push_back("lost");
        });
    insideCall = false;
  }

  // The method is captured by value so that the reply line can name it; `then` runs after the line
  // is logged.
  void Send(const std::string& method, Json params = Json(), const std::string& sessionId = {},
            std::function<void(const Reply&)> then = nullptr) {
    insideCall = true;
    connection->Send(
        method, std::move(params),
        [this, method, then](const Reply& reply) {
          EXPECT_FALSE(insideCall);
          log.push_back("reply " + method + (reply.ok ? " ok " + reply.result.Write() : " failed " + reply.error));
          if (then) then(reply);
        },
        sessionId);
    insideCall = false;
  }
};

// --- A scripted stand-in for Chromium's endpoint: /json/version, the upgrade, then frames.

enum Opcode { kContinuation = 0, kText = 1, kBinary = 2, kClose = 8, kPing = 9, kPong = 10 };


std::wstring LoopbackEndpoint(int port) { return L"127.0.0.1:" + std::to_wstring(port); }

// The WebSocket as the server sees it.
class FakeSocket {
 public:
  explicit FakeSocket(SOCKET socket) : socket_(socket) {}

  // One frame from the client, unmasked; false when none comes.
  bool Read(int& opcode, std::string& payload) {
    // Bit 0x80 of the first byte is FIN and its low four bits are the opcode; bit 0x80 of the
    // second byte is the mask flag and its low seven bits are the length. A length of 126 means 2
    // more bytes follow, and 127 means 8 more, big-endian: 300 arrives as 126 followed by 0x01
    // 0x2C.
    unsigned char head[2];
    if (!ReadExact(head, 2)) return false;
    opcode = head[0] & 0x0F;
    if (!(head[0] & 0x80) || !(head[1] & 0x80)) allWholeAndMasked = false;
    unsigned long long size = head[1] & 0x7F;
    if (size >= 126) {
      unsigned char extended[8];
      const int bytes = size == 126 ? 2 : 8;
      if (!ReadExact(extended, bytes)) return false;
      size = 0;
      for (int index = 0; index < bytes; ++index) size = size << 8 | extended[index];
    }
    unsigned char mask[4] = {};
    if ((head[1] & 0x80) && !ReadExact(mask, 4)) return false;
    // An empty payload reads nothing, because ReadExact returns at once when the size is 0.
    payload.assign(static_cast<size_t>(size), '\0');
    if (!ReadExact(&payload[0], payload.size())) return false;
    // The four mask bytes are applied in turn, so byte index & 3 picks the mask byte for each
    // position.
    for (size_t index = 0; index < payload.size(); ++index) payload[index] ^= mask[index & 3];
    return true;
  }

  std::string ReadText() {
    int opcode = -1;
    std::string payload;
    return Read(opcode, payload) && opcode == kText ? payload : "(no text frame)";
  }

  // Reads up to the client's close frame and answers it; its code, or -1.
  int AwaitClose() {
    int opcode = -1;
    std::string payload;
    while (Read(opcode, payload)) {
      if (opcode != kClose) continue;
      Write(kClose, payload);
      return payload.size() >= 2 ? static_cast<unsigned char>(payload[0]) << 8 | static_cast<unsigned char>(payload[1])
                                 : 0;
    }
    return -1;
  }

  // Server frames are sent unmasked. Passing fin as false starts or continues a fragmented
  // message; a length of 70000 goes out as 127 followed by eight length bytes.
  void Write(int opcode, const std::string& payload, bool fin = true) {
    std::string frame(1, static_cast<char>((fin ? 0x80 : 0) | opcode));
    if (payload.size() < 126) {
      frame += static_cast<char>(payload.size());
    } else if (payload.size() <= 0xFFFF) {
      frame += static_cast<char>(126);
      frame += static_cast<char>(payload.size() >> 8);
      frame += static_cast<char>(payload.size() & 0xFF);
    } else {
      frame += static_cast<char>(127);
      for (int shift = 56; shift >= 0; shift -= 8) {
        frame += static_cast<char>(static_cast<unsigned long long>(payload.size()) >> shift & 0xFF);
      }
    }
    frame += payload;
    send(socket_, frame.data(), static_cast<int>(frame.size()), 0);
  }

  bool allWholeAndMasked = true;  // every client frame had FIN and a mask, as a client must send

 private:
  // recv may return fewer bytes than asked for, so it loops; 0 (an orderly close) or an error ends
  // the read with false.
  bool ReadExact(void* destination, size_t size) {
    char* out = static_cast<char*>(destination);
    while (size > 0) {
      const int got = recv(socket_, out, static_cast<int>(size), 0);
      if (got <= 0) return false;
      out += got;
      size -= static_cast<size_t>(got);
    }
    return true;
  }

  SOCKET socket_;
};

class FakeChromium {
 public:
  using Script = std::function<void(FakeSocket&, FakeChromium&)>;

  // A versionBody of nullptr answers with a proper one that names this server's WebSocket.
  explicit FakeChromium(Script script, int versionStatus = 200, const char* versionBody = nullptr)
      : script_(std::move(script)), versionStatus_(versionStatus) {
    // The default body points webSocketDebuggerUrl at this listener's own port, so the client's
    // second connection comes back to this server.
    versionBody_ = versionBody ? versionBody
                               : R"({"Browser":"Fake/1.0","webSocketDebuggerUrl":"ws://127.0.0.1:)" +
                                     std::to_string(listener_.port()) + R"(/devtools/browser/fake"})";
    // The thread starts in the body, after every member, including mutex_ and notes_, has been
    // constructed.
    thread_ = std::thread([this] { Run(); });
  }
  ~FakeChromium() { Join(); }

  // Waits for the script to finish (each of its reads gives up after 10 s).
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

  std::wstring endpoint() const { return LoopbackEndpoint(listener_.port()); }

  // Lines the script writes down, for the test to read after Join.
  void Note(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    notes_.push_back(line);
  }
  std::vector<std::string> notes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return notes_;
  }

 private:
  // A script waiting for a client that went away gives up.
  SOCKET Accept() {
    // INVALID_SOCKET when no client comes in time, so Run ends without blocking Join for good.
    const SOCKET accepted = listener_.Accept(10000, 10000);
    const BOOL noDelay = TRUE;  // each frame out at once, as Chromium sends them
    if (accepted != INVALID_SOCKET) {
      setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    }
    return accepted;
  }

  // The first connection gets only the version answer and is closed; a null script stops there,
  // which is how the HTTP-failure cases end. The second connection receives the 101 reply and is
  // then handed to the script.
  void Run() {
    const SOCKET http = Accept();
    if (http == INVALID_SOCKET) return;
    const std::string request = ReadHead(http);
    Note(request.substr(0, request.find("\r\n")));
    SendAll(http, "HTTP/1.1 " + std::to_string(versionStatus_) + " Whatever\r\nContent-Length:" +
                      std::to_string(versionBody_.size()) + "\r\nContent-Type:application/json\r\n\r\n" +
                      versionBody_);
    closesocket(http);
    if (!script_) return;
    const SOCKET webSocket = Accept();
    if (webSocket == INVALID_SOCKET) return;
    const std::string upgrade = ReadHead(webSocket);
    Note(upgrade.substr(0, upgrade.find("\r\n")));
    SendAll(webSocket, "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n");
    FakeSocket frames(webSocket);
    script_(frames, *this);
    // Checked after the script, because the flag collects over every frame the script read.
    if (!frames.allWholeAndMasked) Note("a client frame without FIN or mask");
    closesocket(webSocket);
  }

  LoopbackListener listener_;
  Script script_;
  int versionStatus_;
  std::string versionBody_;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> notes_;
};

TEST(DevToolsConnection, CarriesCommandsRepliesAndEventsInTheOrderTheyCame) {
  // 300 bytes needs the 16-bit length form and 70000 the 64-bit one, so both length paths of the
  // reader are exercised.
  const std::string pad(300, 'p');       // a 16-bit frame length
  const std::string data(70000, 'd');  // a 64-bit one
  FakeChromium chromium([&](FakeSocket& socket, FakeChromium& server) {
    // The two commands were sent before the connection stood, and they must arrive queued in order
    // with ids 1 and 2.
    server.Note(socket.ReadText());
    server.Note(socket.ReadText());
    int opcode = -1;
    std::string payload;
    socket.Write(kPing, "are you there");
    // The pong, opcode 10, must carry the ping's payload.
    if (socket.Read(opcode, payload)) server.Note("answer " + std::to_string(opcode) + " " + payload);
    // None of these is a protocol message: skipped, and the connection stays.
    socket.Write(kText, "{not json");
    socket.Write(kText, "[1,2]");
    socket.Write(kBinary, std::string("\x01\x02", 2));
    socket.Write(kText, R"({"neither":1})");
    // A string id matches no numeric id, so nothing is delivered for it; command 1 is only
    // answered further down.
    socket.Write(kText, R"({"id":"1","result":{}})");
    // An event in three fragments, with a ping between two of them.
    socket.Write(kText, R"({"method":"Fake.)", false);
    socket.Write(kPing, "mid");
    socket.Write(kContinuation, R"(event","params":{"n":1},)", false);
    socket.Write(kContinuation, R"("sessionId":"S1"})");
    // A ping arriving between fragments is answered at once, and the fragments are still joined
    // into one event carrying sessionId S1.
    if (socket.Read(opcode, payload)) server.Note("answer " + std::to_string(opcode) + " " + payload);
    socket.Write(kText, R"({"id":1,"result":{"pad":")" + pad + R"("}})");
    socket.Write(kText, R"({"method":"Fake.big","params":{"data":")" + data + R"("}})");
    socket.Write(kText, R"({"id":2,"error":{"code":-32601,"message":"'No.such' wasn't found"}})");
    server.Note("close " + std::to_string(socket.AwaitClose()));
  });
  {
    Recorder recorder;
    recorder.Open(chromium.endpoint());
    // Both go out before the connection stands: they wait for it.
    recorder.Send("Fake.echo", Json::Object({{"x", 1}}), "S1");
    recorder.Send("No.such");
    // After four lines arrive, a further 200 ms of pumping lets any extra delivery show up in the
    // comparison below.
    ASSERT_TRUE(PumpUntil([&] { return recorder.log.size() >= 4; }, kDeliveryLimit));
    PumpFor(200);
    const std::vector<std::string> expected = {
        R"(event Fake.event {"n":1} @S1)",
        R"(reply Fake.echo ok {"pad":")" + pad + R"("})",
        R"(event Fake.big {"data":")" + data + R"("})",
        "reply No.such failed 'No.such' wasn't found",
    };
    EXPECT_EQ(expected, recorder.log);
  }
  // The recorder has gone out of scope, so the connection has already closed; joining makes the
  // notes complete before they are read.
  chromium.Join();
  const std::vector<std::string> expectedNotes = {
      "GET /json/version HTTP/1.1",
      "GET /devtools/browser/fake HTTP/1.1",
      R"({"id":1,"method":"Fake.echo","params":{"x":1},"sessionId":"S1"})",
      R"({"id":2,"method":"No.such","params":{}})",
      "answer 10 are you there",
      "answer 10 mid",
      "close 1000",  // the connection's end closes the socket properly
  };
  EXPECT_EQ(expectedNotes, chromium.notes());
}

TEST(DevToolsConnection, SkipsAMessageOver64MiBAndCarriesOn) {
  // The message, 64 MiB of data plus its JSON, is split into a first fragment of 1000 bytes and
  // one continuation, so the size limit applies to the joined message rather than to a single
  // frame.
  FakeChromium chromium([](FakeSocket& socket, FakeChromium& server) {
    std::string huge = R"({"method":"Fake.huge","params":{"data":")";
    huge.append(64u << 20, 'h');
    huge += R"("}})";
    socket.Write(kText, huge.substr(0, 1000), false);
    socket.Write(kContinuation, huge.substr(1000));
    socket.Write(kText, R"({"method":"Fake.after"})");
    server.Note("close " + std::to_string(socket.AwaitClose()));
  });
  Recorder recorder;
  std::vector<std::string> methods;  // not the log: a failure must not print 64 MiB
  recorder.onEvent = [&](const std::string& method) { methods.push_back(method); };
  recorder.Open(chromium.endpoint());
  ASSERT_TRUE(PumpUntil([&] { return !methods.empty(); }, kDeliveryLimit));
  // Only the message after the oversized one arrives, and the connection is not lost.
  EXPECT_EQ(std::vector<std::string>{"Fake.after"}, methods);
  EXPECT_EQ(0, recorder.lost);
}

TEST(DevToolsConnection, LossFailsEveryPendingCommandThenReportsOnce) {
  const auto readTwoCommands = [](FakeSocket& socket, FakeChromium&) {
    socket.ReadText();
    socket.ReadText();
  };
  const struct {
    const char* name;
    int status;
    const char* versionBody;
    FakeChromium::Script script;
    const char* why;
  } cases[] = {
      {"nothing listens", 0, nullptr, nullptr, "cannot connect to 127.0.0.1:"},
      {"HTTP error", 404, nullptr, nullptr, "HTTP 404"},
      {"no WebSocket named", 200, R"({"Browser":"Fake/1.0"})", nullptr, "webSocketDebuggerUrl"},
      {"no JSON", 200, "<html>", nullptr, "webSocketDebuggerUrl"},
      {"closed by Chromium", 200, nullptr,
       [&](FakeSocket& socket, FakeChromium& server) {
         readTwoCommands(socket, server);
         // The close code travels as two big-endian bytes.
         socket.Write(kClose, "\x03\xE9");  // 1001, going away
         socket.AwaitClose();
       },
       "code 1001"},
      {"dropped by Chromium", 200, nullptr, readTwoCommands, "ended the connection"},
      {"broken frame sequence", 200, nullptr,
       [&](FakeSocket& socket, FakeChromium& server) {
         readTwoCommands(socket, server);
         // A continuation frame with no message begun before it.
         socket.Write(kContinuation, "{}");
         socket.AwaitClose();
       },
       "sequence"},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    std::unique_ptr<FakeChromium> chromium;
    std::wstring endpoint;
    if (entry.status == 0) {
      endpoint = LoopbackEndpoint(ClosedLoopbackPort());
    } else {
      chromium = std::make_unique<FakeChromium>(entry.script, entry.status, entry.versionBody);
      endpoint = chromium->endpoint();
    }
    Recorder recorder;
    recorder.Open(endpoint);
    recorder.Send("First.one");
    recorder.Send("Second.one");
    ASSERT_TRUE(PumpUntil([&] { return recorder.lost > 0; }, kDeliveryLimit));
    EXPECT_NE(std::string::npos, recorder.lostWhy.find(entry.why)) << recorder.lostWhy;
    // Both queued commands fail with the loss reason in the order they were sent, and only then is
    // the loss reported, once.
    const std::vector<std::string> expected = {"reply First.one failed " + recorder.lostWhy,
                                               "reply Second.one failed " + recorder.lostWhy, "lost"};
    EXPECT_EQ(expected, recorder.log);

    // A Send after the loss still fails, delivered later rather than inside Send (Recorder checks
    // this), and no second loss report follows.
    recorder.Send("After.loss");
    ASSERT_TRUE(PumpUntil([&] { return recorder.log.size() == 4; }, kDeliveryLimit));
    EXPECT_EQ(0u, recorder.log[3].find("reply After.loss failed ")) << recorder.log[3];
    PumpFor(100);
    EXPECT_EQ(1, recorder.lost);
    EXPECT_EQ(4u, recorder.log.size());
    recorder.connection.reset();
  }
}

TEST(DevToolsConnection, DestroyedInsideAHandlerDeliversNothingMore) {
  {
    FakeChromium chromium([](FakeSocket& socket, FakeChromium& server) {
      socket.ReadText();
      socket.Write(kText, R"({"method":"Fake.first"})");
      socket.Write(kText, R"({"method":"Fake.second"})");
      socket.Write(kText, R"({"id":1,"result":{}})");
      server.Note("close " + std::to_string(socket.AwaitClose()));
    });
    Recorder recorder;
    // The first event destroys the connection, so the second event and the reply to command 1 must
    // never be delivered.
    recorder.onEvent = [&](const std::string&) { recorder.connection.reset(); };
    recorder.Open(chromium.endpoint());
    recorder.Send("Fake.command");
    ASSERT_TRUE(PumpUntil([&] { return !recorder.log.empty(); }, kDeliveryLimit));
    PumpFor(300);
    EXPECT_EQ(std::vector<std::string>{"event Fake.first null"}, recorder.log);
    chromium.Join();
    // Destroying the connection inside a handler still closes the socket with code 1000.
    EXPECT_EQ("close 1000", chromium.notes().back());
  }
  {
    // The same inside the failures that a loss hands out.
    Recorder recorder;
    recorder.Open(LoopbackEndpoint(ClosedLoopbackPort()));
    // The first failure destroys the connection, so neither Second.one's failure nor the loss
    // report arrives.
    recorder.Send("First.one", Json(), {}, [&](const Reply&) { recorder.connection.reset(); });
    recorder.Send("Second.one");
    ASSERT_TRUE(PumpUntil([&] { return !recorder.log.empty(); }, kDeliveryLimit));
    PumpFor(200);
    EXPECT_EQ(1u, recorder.log.size());
    EXPECT_EQ(0, recorder.lost);
  }
}

TEST(DevToolsConnection, DestroyedAtOnceStillSendsWhatWasSentThenCloses) {
  FakeChromium chromium([](FakeSocket& socket, FakeChromium& server) {
    server.Note(socket.ReadText());
    server.Note("close " + std::to_string(socket.AwaitClose()));
  });
  Recorder recorder;
  recorder.Open(chromium.endpoint());
  recorder.Send("Target.closeTarget", Json::Object({{"targetId", "T"}}));
  // Even when destroyed before the WebSocket stands, the queued command still reaches the server,
  // followed by a close with code 1000, while no handler runs.
  recorder.connection.reset();  // before the connection even stands
  chromium.Join();
  PumpFor(100);
  EXPECT_TRUE(recorder.log.empty());
  const std::vector<std::string> expected = {
      "GET /json/version HTTP/1.1",
      "GET /devtools/browser/fake HTTP/1.1",
      R"({"id":1,"method":"Target.closeTarget","params":{"targetId":"T"}})",
      "close 1000",
  };
  EXPECT_EQ(expected, chromium.notes());
}

// --- Against a real Chromium, when WEBVIEW2_STANDIN_DEVTOOLS names one.

class DevToolsChromium : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t value[256];
    const DWORD length = GetEnvironmentVariableW(L"WEBVIEW2_STANDIN_DEVTOOLS", value, 256);
    if (length == 0 || length >= 256) {
      GTEST_SKIP() << "WEBVIEW2_STANDIN_DEVTOOLS=127.0.0.1:PORT names no Chromium to drive";
    }
    endpoint_ = value;
  }

  // Sends and pumps until the reply comes.
  static Reply Call(DevToolsConnection& connection, const std::string& method, Json params = Json(),
                    const std::string& sessionId = {}) {
    // Shared with the callback, so a reply arriving after the wait gives up writes into memory the
    // callback still owns; without a reply the result is a failed Reply reading "no reply".
    auto reply = std::make_shared<std::optional<Reply>>();
    connection.Send(method, std::move(params), [reply](const Reply& got) { *reply = got; }, sessionId);
    EXPECT_TRUE(PumpUntil([&] { return reply->has_value(); }, kDeliveryLimit)) << method;
    return reply->value_or(Reply{false, Json(), "no reply"});
  }

  // A new about:blank page and its flat session: {targetId, sessionId}.
  static std::pair<std::string, std::string> OpenPage(DevToolsConnection& connection) {
    const Reply created = Call(connection, "Target.createTarget", Json::Object({{"url", "about:blank"}}));
    EXPECT_TRUE(created.ok) << created.error;
    const std::string targetId = created.result["targetId"].String();
    // flatten true gives a session id that later commands pass to Send so they reach the page.
    const Reply attached = Call(connection, "Target.attachToTarget",
                                Json::Object({{"targetId", targetId}, {"flatten", true}}));
    EXPECT_TRUE(attached.ok) << attached.error;
    return {targetId, attached.result["sessionId"].String()};
  }

  std::wstring endpoint_;
};

TEST_F(DevToolsChromium, AnswersCommandsAndProtocolErrors) {
  Recorder recorder;
  recorder.Open(endpoint_);
  Reply version, unknown;
  recorder.Send("Browser.getVersion", Json(), {}, [&](const Reply& reply) { version = reply; });
  recorder.Send("No.such");
  ASSERT_TRUE(PumpUntil([&] { return recorder.log.size() >= 2; }, kDeliveryLimit));
  EXPECT_TRUE(version.ok) << version.error;
  // A real browser reports protocol version 1.3 and a product name containing Chrome/.
  EXPECT_EQ("1.3", version.result["protocolVersion"].String());
  EXPECT_NE(std::string::npos, version.result["product"].String().find("Chrome/"));
  EXPECT_EQ(0u, recorder.log[0].find("reply Browser.getVersion ok "));
  EXPECT_EQ("reply No.such failed 'No.such' wasn't found", recorder.log[1]);
  EXPECT_EQ(0, recorder.lost);
}

TEST_F(DevToolsChromium, EventsOfAFlatSessionCarryItsId) {
  std::vector<std::pair<std::string, std::string>> events;  // method, session
  std::string attachedSession;
  DevToolsConnection connection(
      endpoint_,
      [&](const std::string& method, const Json& params, const std::string& sessionId) {
        events.emplace_back(method, sessionId);
        if (method == "Target.attachedToTarget") attachedSession = params["sessionId"].String();
      },
      [](const std::string& why) { ADD_FAILURE() << "lost: " << why; });
  const auto page = OpenPage(connection);
  ASSERT_FALSE(page.second.empty());
  // The browser's own event about the attachment comes without a session.
  ASSERT_TRUE(PumpUntil([&] { return !attachedSession.empty(); }, kDeliveryLimit));
  EXPECT_EQ(page.second, attachedSession);

  EXPECT_TRUE(Call(connection, "Page.enable", Json(), page.second).ok);
  const Reply navigated = Call(connection, "Page.navigate",
                               Json::Object({{"url", "data:text/html,<title>t</title>hello"}}), page.second);
  EXPECT_TRUE(navigated.ok) << navigated.error;
  // The page's load event has to arrive tagged with the page's session id.
  EXPECT_TRUE(PumpUntil([&] {
    for (const auto& event : events) {
      if (event.first == "Page.loadEventFired" && event.second == page.second) return true;
    }
    return false;
  }, kDeliveryLimit));
  for (const auto& event : events) {
    if (event.first == "Target.attachedToTarget") {
      EXPECT_EQ("", event.second);
    }
  }
  EXPECT_TRUE(Call(connection, "Target.closeTarget", Json::Object({{"targetId", page.first}})).ok);
}

TEST_F(DevToolsChromium, CarriesMessagesOfSeveralMegabytes) {
  DevToolsConnection connection(endpoint_, nullptr, nullptr);
  const auto page = OpenPage(connection);
  const Reply evaluated =
      Call(connection, "Runtime.evaluate",
           Json::Object({{"expression", "'x'.repeat(3 * 1024 * 1024) + 'end'"}, {"returnByValue", true}}), page.second);
  ASSERT_TRUE(evaluated.ok) << evaluated.error;
  const std::string& value = evaluated.result["result"]["value"].String();
  // 3 MiB of 'x' plus 'end' comes to 3145731 characters, carried by a single reply.
  EXPECT_EQ(3u * 1024 * 1024 + 3, value.size());
  EXPECT_EQ("xend", value.substr(value.size() - 4));
  // And one as large the other way.
  const std::string sent(3 * 1024 * 1024, 'y');
  const Reply echoed = Call(connection, "Runtime.evaluate",
                            Json::Object({{"expression", "'" + sent + "'.length"}, {"returnByValue", true}}),
                            page.second);
  // The expression itself is about 3 MiB, so this time the large message travels from client to
  // browser.
  EXPECT_EQ(3.0 * 1024 * 1024, echoed.result["result"]["value"].Number()) << echoed.error;
  Call(connection, "Target.closeTarget", Json::Object({{"targetId", page.first}}));
}

TEST_F(DevToolsChromium, DestroyedInsideAReplyHandlerDeliversNothingMore) {
  Recorder recorder;
  recorder.Open(endpoint_);
  // The reply to the first command destroys the connection; the other replies, and the discovery
  // events that setDiscoverTargets would bring, must not be delivered.
  recorder.Send("Browser.getVersion", Json(), {}, [&](const Reply&) { recorder.connection.reset(); });
  recorder.Send("Target.getTargets");
  recorder.Send("Target.setDiscoverTargets", Json::Object({{"discover", true}}));  // events would follow
  ASSERT_TRUE(PumpUntil([&] { return !recorder.log.empty(); }, kDeliveryLimit));
  PumpFor(500);
  ASSERT_EQ(1u, recorder.log.size());
  EXPECT_EQ(0u, recorder.log[0].find("reply Browser.getVersion ok "));
}

}  // namespace
