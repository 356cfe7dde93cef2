// The Chromium engine against the Chromium service, when the harness runs one: the seam's reports
// in the runtime's order, host objects, the page's own navigations, script, input and a dead
// endpoint.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/chromium/devtools_connection.h"
#include "support/loopback_socket.h"
#include "unit/standin_chromium/recording_object.h"
#include "support/engine/engine_fixture.h"
#include "webview2/navigation_completed_args.h"

namespace {

using Events = std::vector<std::wstring>;

// A loopback server that takes connections and never answers.
class SilentServer {
 public:
  // Listens with a backlog of 16 but never accepts, so a client's connection can be queued while
  // its request is never answered; the crash test relies on this to keep an image load pending.
  SilentServer() : socket_(BindLoopback(&port_)) { listen(socket_, 16); }
  ~SilentServer() { closesocket(socket_); }
  int port() const { return port_; }

 private:
  // Declared before socket_ so that its zero initializer runs first and BindLoopback's write
  // through &port_ in the constructor is not overwritten afterwards.
  int port_ = 0;
  SOCKET socket_;
};

// GetEnvironmentVariableW returns 0 when the variable is unset and the needed size (256 or more)
// when it does not fit, so both cases give an empty endpoint and the fixture skips.
std::wstring Endpoint() {
  wchar_t value[256] = L"";
  const DWORD length = GetEnvironmentVariableW(L"WEBVIEW2_STANDIN_DEVTOOLS", value, 256);
  return length > 0 && length < 256 ? value : L"";
}

class ChromiumEngineTest : public EngineTest {
 protected:
  // The skip comes before EngineTest::SetUp, so no fixture state is built when there is no service
  // to talk to.
  void SetUp() override {
    if (Endpoint().empty()) {
      GTEST_SKIP() << "no Chromium service (WEBVIEW2_STANDIN_DEVTOOLS is not set)";
    }
    EngineTest::SetUp();
    Use(Endpoint());
  }
  // Drops the old engine before creating the new one, so at most one engine lives at a time;
  // browserArguments map site.test onto the local server, and host_.engine is repointed at the new
  // engine.
  void Use(const std::wstring& endpoint) {
    PageEngineSettings settings;
    settings.browserArguments = server_.HostRule("site.test");
    engine_.reset();
    engine_ = CreateChromiumEngine(host_, settings, endpoint);
    host_.engine = engine_.get();
  }
  // The callback must not run inside ExecuteScript; the result arrives only through pumping, and
  // json holds the result text as the engine gives it.
  std::wstring Execute(const std::wstring& script) {
    bool done = false;
    std::wstring json;
    engine_->ExecuteScript(script, [&](HRESULT hr, const std::wstring& result) {
      done = true;
      EXPECT_EQ(hr, S_OK);
      json = result;
    });
    EXPECT_FALSE(done) << "answered inside ExecuteScript";
    EXPECT_TRUE(PumpUntil([&] { return done; }));
    return json;
  }
  RecordingObject object_;
};

TEST_F(ChromiumEngineTest, LoadsThroughTheHostMappingAndReportsInTheRuntimesOrder) {
  server_.Serve("/",
                "<html><head><meta charset=utf-8><title>Hello \xE4\xBD\xA0\xE5\xA5\xBD</title></head>"
                "<body><p>x</p></body></html>");
  server_.Serve("/plain", "<p>no title</p>");
  // The first page's title comes from its title element; /plain has none, so the reported title is
  // the page's address.
  EXPECT_EQ(LoadAndWait(SiteUri("/")), (Events{L"content", L"title Hello \x4F60\x597D", L"finished 1 0 200"}));
  EXPECT_EQ(LoadAndWait(SiteUri("/plain")), (Events{L"content", L"title http://site.test/plain", L"finished 1 0 200"}));
  // Mapped where the page cannot see it: the request still names the page's host in its address.
  EXPECT_EQ(Execute(L"location.href"), L"\"http://site.test/plain\"");
  // The server saw only the path "/", even though the page's own location still names site.test.
  EXPECT_EQ(server_.Paths().front(), "/");
}

TEST_F(ChromiumEngineTest, FailuresCompleteWithTheirStatus) {
  // A 404 that still has a body: the load ends with success 0 and status 404, and the content
  // event names an error page.
  server_.Serve("/missing", Route{404, "", "<title>Gone</title>"});
  Events events = LoadAndWait(SiteUri("/missing"));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), L"content error page");
  EXPECT_EQ(events.back(), L"finished 0 0 404");
  // The failure is known before Chromium's error page has loaded, so that page's title may be
  // reported on either side of the end; the end itself comes once, with the status.
  events = LoadAndWait(L"http://127.0.0.1:" + std::to_wstring(ClosedLoopbackPort()) + L"/");
  const std::wstring failed = L"finished 0 " + std::to_wstring(COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT) + L" 0";
  // Counts only the exact failure line, so the title of Chromium's error page may land before or
  // after it.
  EXPECT_EQ(std::count(events.begin(), events.end(), failed), 1) << "events: " << testing::PrintToString(events);
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const std::wstring& event) { return event.compare(0, 8, L"finished") == 0; }),
            1);
}

// Missing names come out as undefined, echo returns its first argument, fail raises
// E_ACCESSDENIED, and Echo is a different name from echo, so it raises DISP_E_UNKNOWNNAME.
TEST_F(ChromiumEngineTest, PageScriptCallsHostObjectsSynchronously) {
  host_.hostObjects[L"Host"] = &object_;
  server_.Serve("/",
                "<script>var host = chrome.webview.hostObjects.sync.Host;"
                "var parts = [typeof chrome.webview.hostObjects.sync.Missing, host.echo(2, 3.5, 'x', true)];"
                "try { host.fail(); } catch (e) { parts.push(e.number); }"
                "try { host.Echo(); } catch (e) { parts.push(e.number); }"
                "document.title = parts.join(' ');</script>");
  LoadAndWait(SiteUri("/"));
  EXPECT_EQ(engine_->Title(), L"undefined 2 " + std::to_wstring(static_cast<LONG>(E_ACCESSDENIED)) + L" " +
                                  std::to_wstring(static_cast<LONG>(DISP_E_UNKNOWNNAME)));
  EXPECT_EQ(object_.types, (std::vector<VARTYPE>{}));  // the last call reached no method
  engine_.reset();
  // Resetting the engine must drop every reference it took on the host object.
  EXPECT_EQ(object_.references(), 0) << "host object still held after the engine went";
}

TEST_F(ChromiumEngineTest, ThePagesOwnNavigationWaitsForTheHostsLoad) {
  // With margin 0 and 40px text, the point (20, 20) lies inside the link.
  server_.Serve("/", "<body style=\"margin:0\"><a href=\"/two\" style=\"font-size:40px\">two two two</a></body>");
  server_.Serve("/two", "<title>Two</title>");
  LoadAndWait(SiteUri("/"));
  host_.events.clear();
  PumpFor(300);  // the first frame
  // A press followed by a click at the same point, as a user's click on the link.
  engine_->OnInput(PageInput::Mouse(PageInput::Kind::kMouseDown, POINT{20, 20}));
  engine_->OnInput(PageInput::Click(POINT{20, 20}));
  ASSERT_TRUE(PumpUntil([this] { return !host_.events.empty(); }));
  EXPECT_EQ(host_.events, (Events{L"navigate http://site.test/two user"}));
  PumpFor(300);
  // After a further 300 ms there is still just the one navigate event: the page's own navigation
  // is held until the host calls Load itself.
  EXPECT_EQ(host_.events.size(), 1u) << "went on before the host's Load";
  EXPECT_EQ(LoadAndWait(SiteUri("/two")), (Events{L"content", L"title Two", L"finished 1 0 200"}));
  const std::vector<std::string> requests = server_.Paths();
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "/two"), 1) << "the paused request itself went on";
}

TEST_F(ChromiumEngineTest, ExecuteScriptAndDocumentScriptsAnswerAsTheRuntimeDoes) {
  server_.Serve("/", "<script>document.title = (window.early || 'none');</script>");
  std::wstring id;
  // The script's id arrives asynchronously; a page loaded after that sees window.early before its
  // own script runs, and after RemoveDocumentScript a new load falls back to 'none'.
  engine_->AddDocumentScript(L"window.early = 'early';", [&id](HRESULT hr, const std::wstring& given) {
    EXPECT_EQ(hr, S_OK);
    id = given;
  });
  ASSERT_TRUE(PumpUntil([&id] { return !id.empty(); }));
  LoadAndWait(SiteUri("/"));
  EXPECT_EQ(engine_->Title(), L"early");
  EXPECT_EQ(Execute(L"1 + 2"), L"3");
  EXPECT_EQ(Execute(L"({a: [1, 'x', null], b: 1.5})"), L"{\"a\":[1,\"x\",null],\"b\":1.5}");
  // Both a thrown error and undefined come back as the JSON text null.
  EXPECT_EQ(Execute(L"throw new Error('no')"), L"null");
  EXPECT_EQ(Execute(L"undefined"), L"null");
  engine_->RemoveDocumentScript(id);
  LoadAndWait(SiteUri("/"));
  EXPECT_EQ(engine_->Title(), L"none");
}

TEST_F(ChromiumEngineTest, ARendererThatCrashesFailsTheNavigationUnderWay) {
  // The page commits, and its load waits for an image from a server that never answers.
  SilentServer silent;
  server_.Serve("/", "<title>Doomed</title><img src=\"http://127.0.0.1:" + std::to_string(silent.port()) + "/x.png\">");
  engine_->Load(SiteUri("/"));
  // Two events, content and title, mean the page has committed while its load still waits on the
  // silent image.
  ASSERT_TRUE(PumpUntil([this] { return host_.events.size() >= 2; })) << "the page never committed";
  EXPECT_EQ(host_.events, (Events{L"content", L"title Doomed"}));

  // The renderer crashes, as Chromium's own Page.crash makes it, from a second client.
  DevToolsConnection second(Endpoint(), nullptr, nullptr);
  // A separate connection finds the page by its address, attaches with flatten so commands can
  // carry the session id, and sends Page.crash on that session.
  second.Send("Target.getTargets", Json::Object(), [&](const DevToolsConnection::Reply& targets) {
    for (const Json& target : targets.result["targetInfos"].Items()) {
      if (target["url"].String() != "http://site.test/") continue;
      second.Send("Target.attachToTarget", Json::Object({{"targetId", target["targetId"].String()}, {"flatten", true}}),
                  [&](const DevToolsConnection::Reply& attached) {
                    // Its answer may come before the renderer is gone, or never.
                    second.Send("Page.crash", Json::Object(), nullptr, attached.result["sessionId"].String());
                  });
    }
  });
  ASSERT_TRUE(PumpUntil([this] { return Finished(); })) << "no end of the navigation";
  // The navigation fails with UNEXPECTED_ERROR but keeps the 200 it had already committed with.
  EXPECT_EQ(host_.events.back(),
            L"finished 0 " + std::to_wstring(COREWEBVIEW2_WEB_ERROR_STATUS_UNEXPECTED_ERROR) + L" 200");
}

TEST_F(ChromiumEngineTest, ADeadEndpointFailsEveryLoadAndScript) {
  // A closed port: loads end with CANNOT_CONNECT and status 0, scripts fail with the text null,
  // and an empty endpoint fails the same way.
  Use(L"127.0.0.1:" + std::to_wstring(ClosedLoopbackPort()));
  Events events = LoadAndWait(SiteUri("/"));
  EXPECT_EQ(events, (Events{L"content error page",
                            L"finished 0 " + std::to_wstring(COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT) + L" 0"}));
  bool done = false;
  engine_->ExecuteScript(L"1", [&done](HRESULT hr, const std::wstring& json) {
    done = true;
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(json, L"null");
  });
  EXPECT_TRUE(PumpUntil([&done] { return done; }));
  Use(L"");
  EXPECT_EQ(LoadAndWait(SiteUri("/")).back(),
            L"finished 0 " + std::to_wstring(COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT) + L" 0");
}

}  // namespace
