/*
 * Implements the WebView2 view over a page engine chosen at construction, which takes painting,
 * input and focus. Navigation runs as posted steps: Navigate, Reload and page requests call
 * StartNavigation, whose posted step calls BeginNavigation. That raises NavigationStarting and
 * then loads or fails; OnContentLoading, OnTitleChanged and OnLoadFinished then raise the
 * remaining events in order. current_ (id 0 when none is under way), stoppedBelow_ and ended_ are
 * shared by every step. After any event is raised, ended_ and current_.id are checked again,
 * because a handler may call Stop, replace the navigation or end the view.
 */
#include "view.h"

#include "base/dispatcher.h"
#include "base/journal.h"
#include "base/text.h"
#include "event_args.h"
#include "knobs.h"
#include "navigation_uri.h"

namespace {

// The answer of every ICoreWebView2 method once End has run.
const HRESULT kEnded = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);

// Navigation ids of the process: 64-bit, the first above 2^32 as the runtime's are.
std::uint64_t NextNavigationId() {
  // Increments before returning, so the first id is 2^32 + 1. Ids only grow, which lets Stop
  // compare them against stoppedBelow_.
  static volatile LONG64 last = 0x100000000LL;
  return static_cast<std::uint64_t>(InterlockedIncrement64(&last));
}

template <class T>
HRESULT NotImplemented(T** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return E_NOTIMPL;
}

// An engine's answer for a completion handler that takes (HRESULT, LPCWSTR), invoked later and
// never inside a call of the host's, whatever the engine does.
template <class Handler>
std::function<void(HRESULT, const std::wstring&)> CompleteLater(Handler* handler, const char* method) {
  // The handler, which may be null, is held until the posted step runs. The text is copied into
  // that step, so the engine's string may go away at once.
  Ref<Handler> completion(handler);
  return [completion, method](HRESULT result, const std::wstring& text) {
    PostToThisThread([completion, method, result, text] {
      Journalf("%s completes: 0x%08lx %s", method, static_cast<unsigned long>(result), ToUtf8(text).c_str());
      if (completion) completion->Invoke(result, text.c_str());
    });
  };
}

template <class T, class Value>
HRESULT Answer(T* out, Value value) {
  if (!out) return E_POINTER;
  *out = static_cast<T>(value);
  return S_OK;
}

}  // namespace

View::View(HWND window, const PageEngineSettings& settings) : ComObject({IidText::ICoreWebView2}) {
  // With webview15 withheld, only ICoreWebView2 is answered, besides whatever ComObject answers
  // itself.
  if (!Withheld(L"webview15")) {
    // ICoreWebView2_15 derives from every version before it: one pointer answers them all.
    for (const char* version :
         {IidText::ICoreWebView2_2, IidText::ICoreWebView2_3, IidText::ICoreWebView2_4, IidText::ICoreWebView2_5,
          IidText::ICoreWebView2_6, IidText::ICoreWebView2_7, IidText::ICoreWebView2_8, IidText::ICoreWebView2_9,
          IidText::ICoreWebView2_10, IidText::ICoreWebView2_11, IidText::ICoreWebView2_12, IidText::ICoreWebView2_13,
          IidText::ICoreWebView2_14, IidText::ICoreWebView2_15})
      AlsoAnswer(version);
  }
  // The engine knobs are read once, here; changing them later affects only views made afterwards.
  engine_ = PageEngineToUse() == EngineKind::kChromium ? CreateChromiumEngine(*this, settings, DevToolsEndpoint())
                                                       : CreateBuiltInEngine(*this, settings);
  engine_->Attach(window);
}

View::~View() { End(); }

void View::End() {
  // End runs once, whether it is called directly or from the destructor.
  if (ended_) return;
  ended_ = true;
  Journalf("view ends");
  // The engine goes now, even from inside one of its own reports: whatever it has posted finds
  // itself abandoned and never reaches this view again.
  engine_.reset();
  onPageLeavesFocus_ = nullptr;
  current_ = Navigation();
  hostObjects_.clear();
  // Every event list lets go of its handlers, so a host handler holding a reference to the view
  // stops keeping it alive.
  STANDIN_VIEW_EVENTS(STANDIN_EVENT_CLEAR)
}

void View::Paint(HDC dc, const RECT& client) {
  if (engine_) {
    engine_->Paint(dc, client);
  } else {
    // Once the view has ended and has no engine, its area is painted plain white.
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
}

void View::Resize(SIZE size) {
  if (engine_) engine_->OnResize(size);
}

void View::Input(const PageInput& input) {
  if (engine_) engine_->OnInput(input);
}

void View::Focus(PageFocus focus) {
  if (engine_) engine_->Focus(focus);
}

void View::WindowFocus(bool focused) {
  if (engine_) engine_->OnWindowFocus(focused);
}

HCURSOR View::Cursor() const { return engine_ ? engine_->Cursor() : nullptr; }

void View::OnPageLeavesFocus(bool forward) {
  if (!ended_ && onPageLeavesFocus_) onPageLeavesFocus_(forward);
}

// Methods that only call Enter answer S_OK while the view lives, and kEnded after End.
HRESULT View::Enter(const char* method) {
  Journalf("ICoreWebView2::%s", method);
  return ended_ ? kEnded : S_OK;
}

// ---- navigation ----

HRESULT View::Navigate(LPCWSTR uri) {
  Journalf("ICoreWebView2::Navigate %s", uri ? ToUtf8(uri).c_str() : "(null)");
  if (ended_) return kEnded;
  // Only a null or malformed URI is refused at once. A URI of any other kind is accepted and fails
  // later, through the events, with UNEXPECTED_ERROR.
  if (!uri || KindOfUri(uri) == UriKind::kMalformed) return E_INVALIDARG;
  StartNavigation(uri, false);
  return S_OK;
}

HRESULT View::Reload() {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  // The reload is of source_, the last committed URI, not of a navigation still under way.
  StartNavigation(source_, false);
  return S_OK;
}

HRESULT View::Stop() {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  // A fresh id is larger than every id taken so far, so every StartNavigation step already posted
  // is dropped. For example, Navigate takes 5, Stop takes 6, and the posted step finds 5 > 6
  // false.
  stoppedBelow_ = NextNavigationId();
  if (current_.id != 0) {
    engine_->Stop();
    const std::uint64_t id = current_.id;
    // current_ is cleared before the engine can report again, so later reports for the stopped
    // load find no navigation and are ignored.
    current_ = Navigation();
    // The reference keeps the view alive until the posted completion runs.
    Ref<View> self(this);
    PostToThisThread([self, id] {
      if (!self->ended()) self->CompleteNavigation(id, false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
    });
  }
  return S_OK;
}

void View::OnPageRequestsNavigation(const std::wstring& uri, bool userInitiated) {
  if (ended_) return;
  Journalf("page asks for %s%s", ToUtf8(uri).c_str(), userInitiated ? " (user)" : "");
  // A malformed request from the page is dropped without any event.
  if (KindOfUri(uri) == UriKind::kMalformed) return;
  StartNavigation(uri, userInitiated);
}

void View::StartNavigation(const std::wstring& uri, bool userInitiated) {
  // The id is taken now, not when the step runs, so a Stop called in between suppresses it.
  const std::uint64_t id = NextNavigationId();
  Ref<View> self(this);
  PostToThisThread([self, uri, userInitiated, id] {
    if (!self->ended() && id > self->stoppedBelow_) self->BeginNavigation(uri, userInitiated, id);
  });
}

void View::BeginNavigation(const std::wstring& uri, bool userInitiated, std::uint64_t id) {
  // A new navigation replaces the one under way, which ends as cancelled.
  if (current_.id != 0) {
    engine_->Stop();
    const std::uint64_t replaced = current_.id;
    current_ = Navigation();
    CompleteNavigation(replaced, false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
    if (ended_) return;
  }
  Ref<NavigationStartingArgs> args = MakeObject<NavigationStartingArgs>(uri, userInitiated, id);
  onNavigationStarting_.Raise(static_cast<ICoreWebView2*>(this), args.get());
  if (ended_) return;
  // A handler may cancel through the args; the cancelled navigation still gets its
  // NavigationCompleted, with no content loading.
  if (args->cancelled()) {
    CompleteNavigation(id, false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
    return;
  }
  // current_ takes the navigation only after it survives NavigationStarting.
  current_.id = id;
  current_.uri = uri;
  // WEBVIEW2_STANDIN_FAIL set to navigation gives CANNOT_CONNECT, and a URI of another kind gives
  // UNEXPECTED_ERROR; neither one reaches the engine.
  if (StepToFail() == FailStep::kNavigation) {
    FailNavigation(id, COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT);
  } else if (KindOfUri(uri) == UriKind::kOther) {
    FailNavigation(id, COREWEBVIEW2_WEB_ERROR_STATUS_UNEXPECTED_ERROR);
  } else {
    engine_->Load(uri);
  }
}

// A navigation that never reaches the engine still goes through the same events, later.
void View::FailNavigation(std::uint64_t id, COREWEBVIEW2_WEB_ERROR_STATUS status) {
  Ref<View> self(this);
  PostToThisThread([self, id, status] {
    // A Stop or a replacing navigation before this step runs changes current_.id, so the failure
    // is dropped.
    if (self->ended() || self->current_.id != id) return;
    self->OnContentLoading(true);
    if (self->ended() || self->current_.id != id) return;
    // OnContentLoading has set contentLoading, so OnLoadFinished goes straight to the title and
    // the completion.
    self->OnLoadFinished(false, status, 0);
  });
}

void View::OnContentLoading(bool isErrorPage) {
  const Ref<View> alive(this);  // a handler may let go of the last reference to the view
  // The contentLoading flag makes these events fire at most once per navigation, whoever reports
  // first.
  if (ended_ || current_.id == 0 || current_.contentLoading) return;
  current_.contentLoading = true;
  // Kept so that each check below can tell whether a handler cleared current_, for example through
  // Stop.
  const std::uint64_t id = current_.id;
  Journalf("content loading %llu%s", static_cast<unsigned long long>(id), isErrorPage ? " (error page)" : "");
  // The source changes as the new document commits; a reload of the same URI raises no SourceChanged.
  if (source_ != current_.uri) {
    source_ = current_.uri;
    Ref<SourceChangedArgs> sourceArgs = MakeObject<SourceChangedArgs>(true);
    onSourceChanged_.Raise(static_cast<ICoreWebView2*>(this), sourceArgs.get());
    if (ended_ || current_.id != id) return;
  }
  Ref<ContentLoadingArgs> loadingArgs = MakeObject<ContentLoadingArgs>(isErrorPage, id);
  onContentLoading_.Raise(static_cast<ICoreWebView2*>(this), loadingArgs.get());
  if (ended_ || current_.id != id) return;
  // HistoryChanged and the title and favicon events carry no args object.
  onHistoryChanged_.Raise(static_cast<ICoreWebView2*>(this), static_cast<IUnknown*>(nullptr));
  if (ended_ || current_.id != id) return;
  RaiseTitleIfChanged();
}

void View::OnTitleChanged() {
  const Ref<View> alive(this);  // a handler may let go of the last reference to the view
  if (ended_) return;
  // While a navigation waits for its content, the title belongs to the page still shown.
  if (current_.id != 0 && !current_.contentLoading) return;
  RaiseTitleIfChanged();
}

void View::RaiseTitleIfChanged() {
  // Only a title that differs from the last one raised fires the event. Once the engine is gone,
  // the title counts as empty.
  const std::wstring title = engine_ ? engine_->Title() : std::wstring();
  if (title == reportedTitle_) return;
  reportedTitle_ = title;
  Journalf("title %s", ToUtf8(title).c_str());
  onDocumentTitleChanged_.Raise(static_cast<ICoreWebView2*>(this), static_cast<IUnknown*>(nullptr));
}

void View::OnLoadFinished(bool success, int webErrorStatus, int httpStatus) {
  const Ref<View> alive(this);  // a handler may let go of the last reference to the view
  if (ended_ || current_.id == 0) return;
  if (!current_.contentLoading) {
    // A finish with no content loading reported first synthesizes one, as an error page when the
    // load failed.
    OnContentLoading(!success);
    if (ended_ || current_.id == 0) return;
  }
  RaiseTitleIfChanged();
  if (ended_ || current_.id == 0) return;
  const std::uint64_t id = current_.id;
  const std::wstring uri = current_.uri;
  // current_ is cleared before NavigationCompleted, so its handlers see no navigation under way
  // and a Stop called from one of them has nothing to cancel.
  current_ = Navigation();
  Journalf("load finished %llu http %d", static_cast<unsigned long long>(id), httpStatus);
  COREWEBVIEW2_WEB_ERROR_STATUS status = static_cast<COREWEBVIEW2_WEB_ERROR_STATUS>(webErrorStatus);
  // A success always reports UNKNOWN, whatever status the caller passed.
  if (success) status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
  CompleteNavigation(id, success, status);
  if (ended_) return;
  RaiseFaviconIfChanged(success ? FaviconUriOf(uri) : std::wstring());
}

void View::CompleteNavigation(std::uint64_t id, bool success, COREWEBVIEW2_WEB_ERROR_STATUS status) {
  Journalf("navigation %llu completes: success %d, web error status %d", static_cast<unsigned long long>(id),
           success ? 1 : 0, static_cast<int>(status));
  // Changes no state; every caller has already cleared current_ or never set it.
  Ref<NavigationCompletedArgs> args = MakeObject<NavigationCompletedArgs>(success, status, id);
  onNavigationCompleted_.Raise(static_cast<ICoreWebView2*>(this), args.get());
}

void View::RaiseFaviconIfChanged(const std::wstring& favicon) {
  if (favicon == favicon_) return;
  favicon_ = favicon;
  onFaviconChanged_.Raise(static_cast<ICoreWebView2*>(this), static_cast<IUnknown*>(nullptr));
}

// ---- properties ----

HRESULT View::get_Source(LPWSTR* uri) {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  return HandOutText(source_, uri);
}

HRESULT View::get_DocumentTitle(LPWSTR* title) {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  // The engine's current title, which can differ from the last one raised while a navigation waits
  // for its content.
  return HandOutText(engine_->Title(), title);
}

HRESULT View::get_FaviconUri(LPWSTR* value) {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  return HandOutText(favicon_, value);
}

HRESULT View::get_BrowserProcessId(UINT32* value) {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  return Answer(value, GetCurrentProcessId());
}

// The stand-in keeps no history.
HRESULT View::get_CanGoBack(BOOL* canGoBack) {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  return Answer(canGoBack, FALSE);
}
HRESULT View::get_CanGoForward(BOOL* canGoForward) {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  return Answer(canGoForward, FALSE);
}
// Both answer S_OK while the view lives, yet move nowhere.
HRESULT View::GoBack() { return Enter(__func__); }
HRESULT View::GoForward() { return Enter(__func__); }

HRESULT View::get_ContainsFullScreenElement(BOOL* containsFullScreenElement) {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  return Answer(containsFullScreenElement, FALSE);
}

// ---- script and host objects ----

HRESULT View::ExecuteScript(LPCWSTR javaScript, ICoreWebView2ExecuteScriptCompletedHandler* handler) {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  // A null handler is accepted here; only the script text is required.
  if (!javaScript) return E_INVALIDARG;
  engine_->ExecuteScript(javaScript, CompleteLater(handler, "ExecuteScript"));
  return S_OK;
}

HRESULT View::AddHostObjectToScript(LPCWSTR name, VARIANT* object) {
  Journalf("ICoreWebView2::AddHostObjectToScript %s", name ? ToUtf8(name).c_str() : "(null)");
  if (ended_) return kEnded;
  if (!name) return E_INVALIDARG;
  if (!object) return E_POINTER;
  Ref<IDispatch> dispatch;
  // Either variant type is accepted only with a non-null pointer, and only if that object answers
  // IDispatch. Adding a name again replaces the object held under it.
  if ((object->vt == VT_DISPATCH || object->vt == VT_UNKNOWN) && object->punkVal)
    dispatch = QueryFor<IDispatch>(object->punkVal, IidText::IDispatch);
  if (!dispatch) return E_INVALIDARG;
  hostObjects_[name] = dispatch;
  return S_OK;
}

HRESULT View::RemoveHostObjectFromScript(LPCWSTR name) {
  Journalf("ICoreWebView2::RemoveHostObjectFromScript %s", name ? ToUtf8(name).c_str() : "(null)");
  if (ended_) return kEnded;
  if (!name) return E_INVALIDARG;
  // Hold it until the map no longer names it: its Release may call back into the view.
  auto found = hostObjects_.find(name);
  if (found == hostObjects_.end()) return E_INVALIDARG;
  Ref<IDispatch> removed = found->second;
  hostObjects_.erase(found);
  return S_OK;
}

// Null for a name that was never added or has been removed.
IDispatch* View::FindHostObject(const std::wstring& name) {
  auto found = hostObjects_.find(name);
  return found == hostObjects_.end() ? nullptr : found->second.get();
}

// ---- favicon ----

HRESULT View::GetFavicon(COREWEBVIEW2_FAVICON_IMAGE_FORMAT, ICoreWebView2GetFaviconCompletedHandler* handler) {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  // Unlike ExecuteScript, a null handler is refused here.
  if (!handler) return E_INVALIDARG;
  // The stand-in fetches no images: the request completes later, without one.
  Ref<ICoreWebView2GetFaviconCompletedHandler> completion(handler);
  // The handler is held until the posted step runs, so it outlives the host's own reference.
  PostToThisThread([completion] { completion->Invoke(E_NOTIMPL, nullptr); });
  return S_OK;
}

// ---- events ----

#define STANDIN_VIEW_EVENT_METHODS(Event, Handler, opaque) \
  STANDIN_EVENT_METHODS(View, ended_, Event, Handler, opaque)
// Defines add_ and remove_ for every event of the view; after End each one answers kEnded through
// Enter.
STANDIN_VIEW_EVENTS(STANDIN_VIEW_EVENT_METHODS)
#undef STANDIN_VIEW_EVENT_METHODS

// ---- what the stand-in does not do ----

HRESULT View::get_Settings(ICoreWebView2Settings** settings) {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  // The out pointer is set to null before E_NOTIMPL.
  return NotImplemented(settings);
}

HRESULT View::NavigateToString(LPCWSTR) {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  return E_NOTIMPL;
}

HRESULT View::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR javaScript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  if (!javaScript) return E_INVALIDARG;
  // Forwarded to the engine, which answers later through CompleteLater.
  engine_->AddDocumentScript(javaScript, CompleteLater(handler, "AddScriptToExecuteOnDocumentCreated"));
  return S_OK;
}

HRESULT View::RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  if (!id) return E_INVALIDARG;
  // Any non-null id is passed to the engine and answered with S_OK.
  engine_->RemoveDocumentScript(id);
  return S_OK;
}

HRESULT View::CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT, IStream*,
                             ICoreWebView2CapturePreviewCompletedHandler*) {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  return E_NOTIMPL;
}

HRESULT View::PostWebMessageAsJson(LPCWSTR) {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  return E_NOTIMPL;
}

HRESULT View::PostWebMessageAsString(LPCWSTR) {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  return E_NOTIMPL;
}

HRESULT View::CallDevToolsProtocolMethod(LPCWSTR, LPCWSTR, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*) {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  return E_NOTIMPL;
}

HRESULT View::GetDevToolsProtocolEventReceiver(LPCWSTR, ICoreWebView2DevToolsProtocolEventReceiver** receiver) {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  return NotImplemented(receiver);
}

HRESULT View::OpenDevToolsWindow() {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  return E_NOTIMPL;
}

HRESULT View::AddWebResourceRequestedFilter(LPCWSTR, COREWEBVIEW2_WEB_RESOURCE_CONTEXT) {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  return E_NOTIMPL;
}

HRESULT View::RemoveWebResourceRequestedFilter(LPCWSTR, COREWEBVIEW2_WEB_RESOURCE_CONTEXT) {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  return E_NOTIMPL;
}

// The shared answer for the remaining methods, given the method name for the journal.
HRESULT View::Unimplemented(const char* method) {
  if (HRESULT entered = Enter(method); FAILED(entered)) return entered;
  return E_NOTIMPL;
}
