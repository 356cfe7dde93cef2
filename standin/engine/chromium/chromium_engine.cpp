// The Chromium engine: one target of a headless Chromium service, in a browser context of its own
// (so no cache or cookie crosses from one view to another, and Chromium drops both when this
// connection goes), driven over the DevTools protocol.
//
// Every main-frame document request pauses in the Fetch domain, so that a navigation the page
// starts (a link, location.reload()) reaches the host as a request first and goes on only when the
// host's Load adopts it, as with the runtime's NavigationStarting. Host mapping rewrites paused
// requests' addresses where the page cannot see it, and the host-object projection's synchronous
// requests are answered from paused requests too. Pixels come from the screencast: Chromium sends
// a frame only when something changed, so an idle page costs nothing here.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/dispatcher.h"
#include "base/journal.h"
#include "base/text.h"
#include "base/uri.h"
#include "base/web_error_status.h"
#include "engine/chromium/clipboard_text.h"
#include "engine/chromium/devtools_connection.h"
#include "engine/chromium/fetch_requests.h"
#include "engine/chromium/host_call.h"
#include "engine/chromium/key_event.h"
#include "engine/chromium/mouse_event.h"
#include "engine/chromium/page_cursor.h"
#include "engine/chromium/page_scripts.h"
#include "engine/chromium/screencast_frame.h"
#include "engine/host_rules.h"
#include "engine/json.h"
#include "engine/page_engine.h"
#include "webview2/navigation_completed_args.h"

namespace {

constexpr UINT kInputAnswerMilliseconds = 2000;

// Set as the engine goes, for work posted before that finds it gone.
using GoneFlag = std::shared_ptr<std::atomic<bool>>;

class ChromiumEngine : public PageEngine {
 public:
  ChromiumEngine(PageEngineHost& host, const PageEngineSettings& settings, const std::wstring& endpoint)
      : host_(host), rules_(ParseHostResolverRules(settings.browserArguments)) {
    if (endpoint.empty()) {
      Die("no DevTools endpoint is set (WEBVIEW2_STANDIN_DEVTOOLS)");
      return;
    }
    Journalf("engine: Chromium at %s", ToUtf8(endpoint).c_str());
    connection_ = std::make_unique<DevToolsConnection>(
        endpoint,
        [this](const std::string& method, const Json& params, const std::string& sessionId) {
          OnEvent(method, params, sessionId);
        },
        [this](const std::string& why) { Die("the DevTools connection is gone: " + why); });
    Browser("Target.createBrowserContext", Json::Object({{"disposeOnDetach", true}}), [this](const Json& result) {
      contextId_ = result["browserContextId"].String();
      Browser("Target.createTarget", Json::Object({{"url", "about:blank"}, {"browserContextId", contextId_}}),
              [this](const Json& result) {
                targetId_ = result["targetId"].String();
                Browser("Target.attachToTarget", Json::Object({{"targetId", targetId_}, {"flatten", true}}),
                        [this](const Json& result) { SetUpSession(result["sessionId"].String()); });
              });
    });
  }

  ~ChromiumEngine() override {
    gone_->store(true);
    // Chromium drops the context with the connection too; closing them says so at once.
    if (connection_ && !targetId_.empty())
      connection_->Send("Target.closeTarget", Json::Object({{"targetId", targetId_}}));
    if (connection_ && !contextId_.empty())
      connection_->Send("Target.disposeBrowserContext", Json::Object({{"browserContextId", contextId_}}));
  }

  void Load(const std::wstring& uri) override {
    Journalf("engine: load %s", ToUtf8(uri).c_str());
    nav_ = Navigation();
    nav_.active = true;
    nav_.uri = uri;
    const std::string url = ToUtf8(uri);
    if (held_.active) {
      const Held held = held_;
      held_ = Held();
      if (held.url == url) {  // the page's own navigation, which the host let go on
        nav_.loaderId = held.networkId;
        ContinueRequest(held.requestId, held.url);
        return;
      }
      Session("Fetch.failRequest", Json::Object({{"requestId", held.requestId}, {"errorReason", "Aborted"}}));
    }
    if (dead_) {
      FailLaterIfCurrent(COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT);
      return;
    }
    if (!ready_) return;  // navigates once the target is ready
    Navigate();
  }

  void Stop() override {
    // A held request of the page's stays held: the host's next Load decides about it.
    if (nav_.active && !nav_.finished && !held_.active && ready_) Session("Page.stopLoading", Json::Object());
    nav_ = Navigation();
  }

  std::wstring Title() const override {
    if (awaitingTitle_) return previousTitle_;
    return title_.empty() ? documentUri_ : FromUtf8(title_);
  }

  void ExecuteScript(const std::wstring& script, std::function<void(HRESULT, const std::wstring&)> done) override {
    const std::string expression = ToUtf8(script);
    WhenReady([this, expression, done](bool ready) {
      if (!ready) {
        done(E_FAIL, L"null");
        return;
      }
      Session("Runtime.evaluate", Json::Object({{"expression", expression}, {"returnByValue", true}}),
              [done](const DevToolsConnection::Reply& reply) {
                if (!reply.ok) {
                  done(E_FAIL, L"null");
                  return;
                }
                // As the runtime: a script that throws, or a value JSON cannot carry, answers "null".
                const Json& value = reply.result["result"];
                const bool plain = !reply.result.Has("exceptionDetails") && value.Has("value");
                done(S_OK, plain ? FromUtf8(value["value"].Write()) : L"null");
              });
    });
  }

  void AddDocumentScript(const std::wstring& script, std::function<void(HRESULT, const std::wstring&)> done) override {
    const std::string source = ToUtf8(script);
    WhenReady([this, source, done](bool ready) {
      if (!ready) {
        done(E_FAIL, std::wstring());
        return;
      }
      Session("Page.addScriptToEvaluateOnNewDocument", Json::Object({{"source", source}}),
              [done](const DevToolsConnection::Reply& reply) {
                done(reply.ok ? S_OK : E_FAIL,
                     reply.ok ? FromUtf8(reply.result["identifier"].String()) : std::wstring());
              });
    });
  }

  void RemoveDocumentScript(const std::wstring& id) override {
    const std::string identifier = ToUtf8(id);
    WhenReady([this, identifier](bool ready) {
      // The host cannot take away the engine's own script, whatever id it guesses.
      if (ready && identifier != projectionId_)
        Session("Page.removeScriptToEvaluateOnNewDocument", Json::Object({{"identifier", identifier}}));
    });
  }

  void Attach(HWND window) override {
    window_ = window;
    RECT client{};
    GetClientRect(window, &client);
    size_ = SIZE{client.right, client.bottom};
  }

  void Paint(HDC dc, const RECT& client) override {
    frame_.Paint(dc, client);
    if (dead_ && frame_.empty()) {
      RECT text = client;
      InflateRect(&text, -16, -16);
      const std::wstring why = L"Chromium cannot be reached: " + FromUtf8(deathReason_);
      DrawTextW(dc, why.c_str(), static_cast<int>(why.size()), &text, DT_WORDBREAK | DT_NOPREFIX);
    }
  }

  void OnResize(SIZE size) override {
    size_ = size;
    SendDeviceMetrics();
  }

  void OnInput(const PageInput& input) override {
    if (dead_) return;
    using Kind = PageInput::Kind;
    switch (input.kind) {
      case Kind::kMouseDown:
      case Kind::kMouseUp:
      case Kind::kMouseMove:
      case Kind::kWheel:
        QueueInput("Input.dispatchMouseEvent", MouseEventParams(input), input.kind == Kind::kMouseMove);
        break;
      case Kind::kKeyDown: {
        // Chromium keeps its own clipboard: a paste first gets the Windows clipboard's text there.
        if (IsPasteKey(input) && !input.repeat) {
          if (std::optional<std::wstring> text = ReadClipboardText(window_)) {
            QueueInput("Runtime.evaluate",
                       Json::Object({{"expression", PutOnClipboardScript(*text)}, {"userGesture", true}}));
          }
        }
        const std::string key = KeyValueOf(input);
        keysDown_[input.virtualKey] = key;
        QueueInput("Input.dispatchKeyEvent", KeyEventParams(input, key));
        break;
      }
      case Kind::kKeyUp: {
        // A release is the key its press was, whatever the modifiers are by now.
        const auto pressed = keysDown_.find(input.virtualKey);
        const std::string key = pressed != keysDown_.end() ? pressed->second : KeyValueOf(input);
        if (pressed != keysDown_.end()) keysDown_.erase(pressed);
        QueueInput("Input.dispatchKeyEvent", KeyEventParams(input, key));
        break;
      }
      case Kind::kCharacter: {
        // WM_CHAR brings a character outside the BMP as two messages: send it whole.
        if (IS_HIGH_SURROGATE(input.character)) {
          highSurrogate_ = input.character;
          break;
        }
        std::wstring text;
        if (IS_LOW_SURROGATE(input.character) && highSurrogate_) text += highSurrogate_;
        highSurrogate_ = 0;
        text += input.character;
        Json params = CharEventParams(input, text);
        if (!params.IsNull()) QueueInput("Input.dispatchKeyEvent", std::move(params));
        break;
      }
    }
  }

  void Focus(PageFocus focus) override {
    if (dead_ || focus == PageFocus::kKeep) return;
    QueueScript(FocusEndScript(focus == PageFocus::kLast));
  }

  void OnWindowFocus(bool focused) override {
    windowFocused_ = focused;
    if (!dead_) QueueScript(ViewFocusScript(focused));
  }

  HCURSOR Cursor() const override { return cursor_; }

 private:
  // The navigation the host asked for, as far as Chromium has taken it.
  struct Navigation {
    bool active = false;
    std::wstring uri;
    std::string loaderId;  // Chromium's; also the network id of its document request
    int httpStatus = 0;
    bool committed = false;
    bool finished = false;
  };
  // A document request of the page's own, paused until the host decides about it.
  struct Held {
    bool active = false;
    std::string requestId, networkId, url;
  };

  using ResultHandler = std::function<void(const Json& result)>;

  // A command to the browser; a failure ends the engine.
  void Browser(const std::string& method, Json params, ResultHandler onResult) {
    const GoneFlag gone = gone_;
    connection_->Send(method, std::move(params),
                      [this, gone, method, onResult](const DevToolsConnection::Reply& reply) {
                        if (gone->load()) return;
                        if (!reply.ok) {
                          Die(method + " failed: " + reply.error);
                          return;
                        }
                        onResult(reply.result);
                      });
  }

  // A command to this engine's target; replies come only while the engine exists.
  void Session(const std::string& method, Json params, DevToolsConnection::ReplyHandler onReply = nullptr) {
    if (!connection_ || sessionId_.empty()) return;
    const GoneFlag gone = gone_;
    DevToolsConnection::ReplyHandler guarded;
    if (onReply) {
      guarded = [gone, onReply](const DevToolsConnection::Reply& reply) {
        if (!gone->load()) onReply(reply);
      };
    }
    connection_->Send(method, std::move(params), guarded, sessionId_);
  }

  // Input goes to Chromium one event at a time, each once the page has taken the one before: sent
  // together, a key could overtake the click before it (Chromium hit-tests a mouse event on a
  // route of its own) and land where the focus was before the click. Mouse moves still waiting
  // are merged into the latest. Input that comes before the target is ready waits for it.
  void QueueInput(const std::string& method, Json params, bool mouseMove = false) {
    if (mouseMove && !input_.empty() && input_.back().mouseMove) {
      input_.back().params = std::move(params);
    } else {
      input_.push_back(QueuedInput{method, std::move(params), mouseMove});
    }
    SendNextInput();
  }

  // Page script that must run in its place among the input (focus moves, say).
  void QueueScript(const std::string& expression) {
    QueueInput("Runtime.evaluate", Json::Object({{"expression", expression}}));
  }

  void SendNextInput() {
    if (inputInFlight_ || !ready_ || dead_ || input_.empty()) return;
    QueuedInput next = std::move(input_.front());
    input_.pop_front();
    inputInFlight_ = true;
    const unsigned sent = ++inputSent_;
    // Chromium answers once the page has taken the event. An answer that never comes (a renderer
    // swapped out under it) must not hold up every later key.
    const GoneFlag gone = gone_;
    const UINT_PTR timer = PostDelayed(kInputAnswerMilliseconds, [this, gone, sent] {
      if (gone->load() || sent != inputSent_ || !inputInFlight_) return;
      Journalf("engine: no answer to input %u in %u ms", sent, kInputAnswerMilliseconds);
      inputInFlight_ = false;
      SendNextInput();
    });
    Session(next.method, std::move(next.params), [this, sent, timer](const DevToolsConnection::Reply&) {
      CancelDelayed(timer);
      if (sent != inputSent_) return;  // given up on already
      inputInFlight_ = false;
      SendNextInput();
    });
  }

  // What the page tells through its binding (page_scripts.h).
  void OnPageNews(const std::string& news) {
    if (news == "focus next" || news == "focus previous") {
      host_.OnPageLeavesFocus(news == "focus next");
    } else if (news.compare(0, 10, "clipboard ") == 0) {
      WriteClipboardText(window_, FromUtf8(news.substr(10)));
    } else if (news.compare(0, 7, "cursor ") == 0) {
      cursor_ = CursorForCss(news.substr(7));
      POINT at{};
      if (window_ && GetCursorPos(&at) && WindowFromPoint(at) == window_) SetCursor(cursor_);
    }
  }

  void SetUpSession(const std::string& sessionId) {
    sessionId_ = sessionId;
    std::vector<std::pair<std::string, Json>> steps = {
        {"Page.enable", Json::Object()},
        {"Network.enable", Json::Object()},
        {"Runtime.enable", Json::Object()},
        {"Inspector.enable", Json::Object()},
        {"Runtime.addBinding", Json::Object({{"name", kTitleBinding}})},
        {"Runtime.addBinding", Json::Object({{"name", kPageBinding}})},
        {"Page.addScriptToEvaluateOnNewDocument", Json::Object({{"source", DocumentScript()}})},
        {"Fetch.enable", Json::Object({{"patterns", FetchPatterns(rules_)}})},
        {"Page.startScreencast", Json::Object({{"format", "png"}, {"everyNthFrame", 1}})},
    };
    // No Emulation.setFocusEmulationEnabled: with it, Chromium's renderer now and then crashes as
    // a navigation moves the page to a new process.
    if (size_.cx > 0 && size_.cy > 0)
      steps.insert(steps.begin(), {"Emulation.setDeviceMetricsOverride", DeviceMetrics()});
    SetUpStep(std::make_shared<std::vector<std::pair<std::string, Json>>>(std::move(steps)), 0);
  }

  // One set-up command at a time: sent together, Chromium now and then sets up the renderer a
  // navigation moves to without them, and the page's events go missing.
  void SetUpStep(std::shared_ptr<std::vector<std::pair<std::string, Json>>> steps, size_t next) {
    if (next == steps->size()) {
      ready_ = true;
      Journalf("engine: Chromium target %s ready", targetId_.c_str());
      if (nav_.active && !nav_.finished) Navigate();
      SendNextInput();
      RunWaiting(true);
      return;
    }
    const std::string method = (*steps)[next].first;
    Session(method, (*steps)[next].second, [this, steps, next, method](const DevToolsConnection::Reply& reply) {
      if (!reply.ok) {
        Die(method + " failed: " + reply.error);
        return;
      }
      if (method == "Page.addScriptToEvaluateOnNewDocument") projectionId_ = reply.result["identifier"].String();
      SetUpStep(steps, next + 1);
    });
  }

  Json DeviceMetrics() const {
    return Json::Object({{"width", static_cast<double>(size_.cx)},
                         {"height", static_cast<double>(size_.cy)},
                         {"deviceScaleFactor", 1},
                         {"mobile", false}});
  }

  void SendDeviceMetrics() {
    // A zero size would end the override: a minimised host keeps the last one.
    if (!ready_ || size_.cx <= 0 || size_.cy <= 0) return;
    Session("Emulation.setDeviceMetricsOverride", DeviceMetrics());
  }

  void WhenReady(std::function<void(bool ready)> work) {
    if (dead_) {
      PostIfAlive([work] { work(false); });
    } else if (ready_) {
      work(true);
    } else {
      waiting_.push_back(std::move(work));
    }
  }

  void RunWaiting(bool ready) {
    std::vector<std::function<void(bool)>> waiting;
    waiting.swap(waiting_);
    const GoneFlag gone = gone_;
    for (auto& work : waiting) {
      if (gone->load()) return;
      work(ready);
    }
  }

  void PostIfAlive(std::function<void()> work) {
    const GoneFlag gone = gone_;
    PostToThisThread([gone, work] {
      if (!gone->load()) work();
    });
  }

  void Navigate() {
    const std::wstring uri = nav_.uri;
    Session("Page.navigate", Json::Object({{"url", ToUtf8(uri)}}), [this, uri](const DevToolsConnection::Reply& reply) {
      if (!IsCurrent(uri)) return;
      if (!reply.ok) {
        Fail(COREWEBVIEW2_WEB_ERROR_STATUS_UNEXPECTED_ERROR);
      } else if (reply.result.Has("errorText")) {
        Fail(WebErrorStatusForNetError(reply.result["errorText"].String()));
      } else if (!reply.result.Has("loaderId")) {
        // The same document (a fragment): nothing loads, the navigation is done.
        nav_.committed = true;
        host_.OnContentLoading(false);
        if (IsCurrent(uri)) Finish(true, 0);
      } else if (nav_.loaderId.empty()) {
        nav_.loaderId = reply.result["loaderId"].String();
      }
    });
  }

  bool IsCurrent(const std::wstring& uri) const { return nav_.active && !nav_.finished && nav_.uri == uri; }

  void FailLaterIfCurrent(int webErrorStatus) {
    const std::wstring uri = nav_.uri;
    PostIfAlive([this, uri, webErrorStatus] {
      if (IsCurrent(uri)) Fail(webErrorStatus);
    });
  }

  // The navigation ends without its document: Chromium shows its error page.
  void Fail(int webErrorStatus) {
    const std::wstring uri = nav_.uri;
    if (!nav_.committed) {
      Commit(true);
      if (!IsCurrent(uri)) return;
    }
    nav_.finished = true;
    Journalf("engine: %s failed, web error status %d", ToUtf8(uri).c_str(), webErrorStatus);
    host_.OnLoadFinished(false, webErrorStatus, nav_.httpStatus);
  }

  void Finish(bool success, int webErrorStatus) {
    nav_.finished = true;
    Journalf("engine: loaded %s, http %d", ToUtf8(nav_.uri).c_str(), nav_.httpStatus);
    host_.OnLoadFinished(success, webErrorStatus, nav_.httpStatus);
  }

  void Die(const std::string& why) {
    if (dead_) return;
    dead_ = true;
    deathReason_ = why;
    Journalf("engine: %s", why.c_str());
    if (window_) InvalidateRect(window_, nullptr, FALSE);
    input_.clear();
    RunWaiting(false);
    if (nav_.active && !nav_.finished) FailLaterIfCurrent(COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT);
  }

  bool IsMainFrame(const Json& frameId) const { return frameId.String() == targetId_; }

  void OnEvent(const std::string& method, const Json& params, const std::string& sessionId) {
    if (method == "Target.detachedFromTarget" && params["sessionId"].String() == sessionId_) {
      Die("the target was closed");
      return;
    }
    if (sessionId != sessionId_ || sessionId_.empty()) return;
    if (method == "Fetch.requestPaused") {
      OnRequestPaused(params);
    } else if (method == "Page.frameRequestedNavigation") {
      if (IsMainFrame(params["frameId"])) {
        requestedUrl_ = params["url"].String();
        requestedByUser_ = params["reason"].String() == "anchorClick" ||
                           params["reason"].String().compare(0, 14, "formSubmission") == 0;
      }
    } else if (method == "Network.responseReceived") {
      if (nav_.active && params["requestId"].String() == nav_.loaderId && !nav_.loaderId.empty())
        nav_.httpStatus = static_cast<int>(params["response"]["status"].Number());
    } else if (method == "Network.loadingFailed") {
      if (nav_.active && !nav_.finished && !nav_.loaderId.empty() && params["requestId"].String() == nav_.loaderId)
        Fail(WebErrorStatusForNetError(params["errorText"].String()));
    } else if (method == "Page.frameNavigated") {
      OnFrameNavigated(params["frame"]);
    } else if (method == "Runtime.executionContextCreated") {
      const Json& context = params["context"]["auxData"];
      if (IsMainFrame(context["frameId"]) && context["isDefault"].Bool()) {
        // A new document starts out with the focus, as far as the engine's script knows.
        if (!windowFocused_ && !dead_) QueueScript(ViewFocusScript(false));
        CommitIfAnswered();
      }
    } else if (method == "Page.domContentEventFired") {
      CommitIfAnswered();
    } else if (method == "Page.loadEventFired") {
      CommitIfAnswered();
      if (awaitingTitle_) {
        awaitingTitle_ = false;
        host_.OnTitleChanged();
      }
      if (nav_.active && nav_.committed && !nav_.finished) {
        const bool success = nav_.httpStatus < 400;
        Finish(success, success ? 0 : WebErrorStatusForHttpStatus(nav_.httpStatus, 0));
      }
    } else if (method == "Runtime.bindingCalled" && params["name"].String() == kPageBinding) {
      OnPageNews(params["payload"].String());
    } else if (method == "Runtime.bindingCalled") {
      if (params["name"].String() == kTitleBinding && (awaitingTitle_ || params["payload"].String() != title_)) {
        awaitingTitle_ = false;
        title_ = params["payload"].String();
        host_.OnTitleChanged();
      }
    } else if (method == "Page.screencastFrame") {
      Session("Page.screencastFrameAck", Json::Object({{"sessionId", params["sessionId"].Number()}}));
      // A frame that does not decode leaves the last one on screen.
      if (frame_.Decode(params["data"].String()) && window_) InvalidateRect(window_, nullptr, FALSE);
    } else if (method == "Inspector.targetCrashed") {
      Journalf("engine: the page's renderer crashed");
      if (nav_.active && !nav_.finished) Fail(COREWEBVIEW2_WEB_ERROR_STATUS_UNEXPECTED_ERROR);
    }
  }

  void OnFrameNavigated(const Json& frame) {
    if (!IsMainFrame(frame["id"])) return;
    errorPage_ = frame.Has("unreachableUrl");
    if (!nav_.active || nav_.committed || frame["loaderId"].String() != nav_.loaderId) return;
    Commit(errorPage_ || nav_.httpStatus >= 400);
  }

  // Chromium does not always report the commit (Page.frameNavigated) of a document that moved to
  // a new renderer: its first context or its document events, once the response came, are the
  // commit then.
  void CommitIfAnswered() {
    if (!nav_.active || nav_.committed || nav_.finished || nav_.httpStatus == 0) return;
    Commit(nav_.httpStatus >= 400);
  }

  // The navigation's new document commits. Until it reports its title the old one stands, as a
  // document's title is not known before its head is parsed; a document without one is then
  // called by its URI.
  void Commit(bool isErrorPage) {
    nav_.committed = true;
    previousTitle_ = Title();
    awaitingTitle_ = true;
    title_.clear();
    documentUri_ = nav_.uri;
    host_.OnContentLoading(isErrorPage);
  }

  void OnRequestPaused(const Json& params) {
    const std::string requestId = params["requestId"].String();
    const std::string url = params["request"]["url"].String();
    if (PathOf(url) == FromUtf8(kHostCallPath)) {
      AnswerHostObjectRequest(requestId, params["request"]);
      return;
    }
    const bool mainDocument = params["resourceType"].String() == "Document" && IsMainFrame(params["frameId"]);
    const std::string networkId = params["networkId"].String();
    if (!mainDocument) {
      ContinueRequest(requestId, url);
      return;
    }
    // The host's own navigation (its first request, or a redirect of it) goes on.
    if (nav_.active && !nav_.finished && (nav_.loaderId.empty() || nav_.loaderId == networkId)) {
      nav_.loaderId = networkId;
      ContinueRequest(requestId, url);
      return;
    }
    // The error page reloads itself now and then; the runtime's does not.
    if (errorPage_) {
      Session("Fetch.failRequest", Json::Object({{"requestId", requestId}, {"errorReason", "Aborted"}}));
      return;
    }
    if (held_.active)
      Session("Fetch.failRequest", Json::Object({{"requestId", held_.requestId}, {"errorReason", "Aborted"}}));
    held_ = Held{true, requestId, networkId, url};
    const bool byUser = requestedByUser_ && requestedUrl_ == url;
    requestedUrl_.clear();
    host_.OnPageRequestsNavigation(FromUtf8(url), byUser);
  }

  void ContinueRequest(const std::string& requestId, const std::string& url) {
    bool notFound = false;
    const std::string mapped = MappedUrl(rules_, url, &notFound);
    if (notFound) {
      Session("Fetch.failRequest", Json::Object({{"requestId", requestId}, {"errorReason", "NameNotResolved"}}));
    } else if (mapped != url) {
      Session("Fetch.continueRequest", Json::Object({{"requestId", requestId}, {"url", mapped}}));
    } else {
      Session("Fetch.continueRequest", Json::Object({{"requestId", requestId}}));
    }
  }

  void AnswerHostObjectRequest(const std::string& requestId, const Json& request) {
    // The host may end the engine from inside its object's method: answer through a copy of what
    // the answer needs.
    const GoneFlag gone = gone_;
    DevToolsConnection* connection = connection_.get();
    const std::string sessionId = sessionId_;
    const Json answer =
        AnswerHostCall(PostDataOf(request), [this](const std::wstring& name) { return host_.FindHostObject(name); });
    if (gone->load()) return;  // the page's request dies with the target
    const std::string text = answer.Write();
    connection->Send(
        "Fetch.fulfillRequest",
        Json::Object(
            {{"requestId", requestId},
             {"responseCode", 200},
             {"responseHeaders", Json::Array({Json::Object({{"name", "Content-Type"}, {"value", "application/json"}}),
                                              Json::Object({{"name", "Cache-Control"}, {"value", "no-store"}})})},
             {"body", EncodeBase64(text.data(), text.size())}}),
        nullptr, sessionId);
  }

  PageEngineHost& host_;
  const std::vector<HostRule> rules_;
  std::unique_ptr<DevToolsConnection> connection_;
  GoneFlag gone_ = std::make_shared<std::atomic<bool>>(false);
  std::string contextId_, targetId_, sessionId_;
  std::string projectionId_;  // the id of the engine's own document script
  bool ready_ = false;        // the target has taken the engine's set-up
  bool dead_ = false;
  std::string deathReason_;
  std::vector<std::function<void(bool)>> waiting_;

  Navigation nav_;
  Held held_;
  std::string requestedUrl_;  // the page's last navigation request, and whether a user made it
  bool requestedByUser_ = false;
  bool errorPage_ = false;    // Chromium's error page is showing
  std::wstring documentUri_;  // what the document was loaded as: the title when it has none
  std::string title_;
  bool awaitingTitle_ = false;
  std::wstring previousTitle_;

  struct QueuedInput {
    std::string method;
    Json params;
    bool mouseMove = false;
  };
  std::deque<QueuedInput> input_;  // not yet sent, in order
  bool inputInFlight_ = false;
  unsigned inputSent_ = 0;  // the number of the last input sent
  std::map<UINT, std::string> keysDown_;  // the key value of each key held down
  HCURSOR cursor_ = nullptr;
  bool windowFocused_ = false;  // the child window has the keyboard focus

  HWND window_ = nullptr;
  SIZE size_{};
  ScreencastFrame frame_;
  wchar_t highSurrogate_ = 0;
};

}  // namespace

std::unique_ptr<PageEngine> CreateChromiumEngine(PageEngineHost& host, const PageEngineSettings& settings,
                                                 const std::wstring& endpoint) {
  return std::make_unique<ChromiumEngine>(host, settings, endpoint);
}
