/*
 * Recording fakes of the WebView2 environment, controller, web view, navigation-completed
 * arguments, DevTools receiver and environment options, built on Recorder. Each property and plain
 * method passes its own name from __func__ and its arguments to Record. Each add_ and remove_ goes
 * through Subscribe and Unsubscribe, which keep an AddRef'd handler per event name and token and
 * release it on removal or in DropAll. Methods that take a completion handler go through Start.
 * While probing is set, Subscribe writes no token and keeps no handler, and FakeOptions hands out
 * no text or array.
 */
#include "support/fakes/recording_fakes.h"

#include <objbase.h>
#include <oleauto.h>

#include <algorithm>
#include <cstring>

// Answers the count the object had before the call, as its Release reports it: with 2 references,
// AddRef makes 3 and Release answers 2. The object must not be null, and the answer is only as
// exact as the object's Release return value.
ULONG ReferenceCount(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// Releases whatever is still kept, so handlers and variant copies a test left behind do not
// outlive the recorder.
Recorder::~Recorder() { DropAll(); }

// Answers the kept handlers of one event in subscription order, as raw pointers with no AddRef; a
// handler subscribed twice appears twice.
std::vector<IUnknown*> Recorder::HandlersOf(const std::string& event) const {
  std::vector<IUnknown*> handlers;
  for (const KeptHandler& k : kept) {
    if (k.event == event) handlers.push_back(k.handler);
  }
  return handlers;
}

// Each Release result goes into droppedAnswers, so a test can see what count each handler was left
// with once the fake let go of it. VariantClear undoes the VariantCopy made in NoteVariant.
void Recorder::DropAll() {
  for (const KeptHandler& k : kept) droppedAnswers.push_back(k.handler->Release());
  kept.clear();
  for (VARIANT& v : keptVariants) VariantClear(&v);
  keptVariants.clear();
}

namespace {

// "add_GotFocus" and "remove_GotFocus" both name the event "GotFocus".
std::string EventName(const char* method) {
  // Takes everything after the first underscore, so "add_DevToolsProtocolEventReceived" gives
  // "DevToolsProtocolEventReceived"; a name with no underscore, such as "Close", is answered
  // whole.
  const char* underscore = std::strchr(method, '_');
  return underscore == nullptr ? method : underscore + 1;
}

}  // namespace

// The handler pointer is added to the last entry in calls even when Record fails, but a token is
// written and the handler kept only on success. With probing set it returns before touching calls,
// the token or kept.
HRESULT Recorder::Subscribe(const char* method, IUnknown* handler, EventRegistrationToken* token) {
  const HRESULT result = Record(method);
  if (probing) return result;
  calls.back().pointers.push_back(handler);
  if (SUCCEEDED(result)) {
    // Tokens come from answers.nextToken and rise by one per successful subscription, so two
    // subscriptions to the same event get different tokens and Drop can tell them apart.
    token->value = answers.nextToken++;
    Keep(EventName(method), token->value, handler);
  }
  return result;
}

// Drops by event name and token whatever Record answers, so a failing remove still releases the
// handler; a token that was never handed out drops nothing.
HRESULT Recorder::Unsubscribe(const char* method, EventRegistrationToken token) {
  const HRESULT result = Record(method, token);
  if (!probing) Drop(EventName(method), token.value);
  return result;
}

// This AddRef is matched by the Release in Drop or DropAll, so a handler stays alive for as long
// as a subscription keeps it.
void Recorder::Keep(const std::string& event, std::int64_t token, IUnknown* handler) {
  handler->AddRef();
  kept.push_back({event, token, handler});
}

// stable_partition moves every entry with this event and token to the end while keeping the rest
// in subscription order; those are released, noted in droppedAnswers and erased. Example: kept
// [A:1, B:2, A:3] and Drop("A", 1) leaves [B:2, A:3].
void Recorder::Drop(const std::string& event, std::int64_t token) {
  const auto dropped = std::stable_partition(
      kept.begin(), kept.end(), [&](const KeptHandler& k) { return k.event != event || k.token != token; });
  for (auto k = dropped; k != kept.end(); ++k) droppedAnswers.push_back(k->handler->Release());
  kept.erase(dropped, kept.end());
}

// A null text is noted as nullopt, which keeps it apart from an empty string.
void Recorder::NoteText(RecordedCall& call, LPCWSTR text) {
  call.texts.push_back(text == nullptr ? std::nullopt : std::optional<std::wstring>(text));
}

// Notes the variant type and, for VT_UNKNOWN, the object pointer too. The kept VariantCopy holds
// its own reference to any object inside, until DropAll clears it.
void Recorder::NoteVariant(RecordedCall& call, VARIANT* variant) {
  call.numbers.push_back(V_VT(variant));
  if (V_VT(variant) == VT_UNKNOWN) call.pointers.push_back(V_UNKNOWN(variant));
  VARIANT copy;
  VariantInit(&copy);
  VariantCopy(&copy, variant);
  keptVariants.push_back(copy);
}

// Answers a CoTaskMemAlloc copy of answers.text, terminator included (a text of 3 characters takes
// (3 + 1) * 2 = 8 bytes), or nullptr when no text is set; each copy is noted in handedOutTexts.
void Recorder::WriteText(LPWSTR* out) {
  *out = nullptr;
  if (!answers.text) return;
  const std::size_t bytes = (answers.text->size() + 1) * sizeof(WCHAR);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  std::memcpy(*out, answers.text->c_str(), bytes);
  handedOutTexts.push_back(*out);
}

// Hands out answers.object with an AddRef of its own, as a COM getter gives its caller a reference
// to release; a null object stays null.
void Recorder::WriteObject(void** out) {
  *out = answers.object;
  if (answers.object != nullptr) answers.object->AddRef();
}

// Passes the identifiers of ICoreWebView2Environment and its versions 2 to 4 to FakeObject.
FakeEnvironment::FakeEnvironment()
    : FakeObject({IidText::ICoreWebView2Environment, IidText::ICoreWebView2Environment2,
                  IidText::ICoreWebView2Environment3, IidText::ICoreWebView2Environment4}) {}

// Both controller creators hand their completion handler and parent window to Start, while the
// synchronous creators below go to Record.
HRESULT FakeEnvironment::CreateCoreWebView2Controller(
    HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  return Start(__func__, handler, parentWindow);
}
HRESULT FakeEnvironment::CreateWebResourceResponse(IStream* content, int statusCode, LPCWSTR reasonPhrase,
                                                   LPCWSTR headers, ICoreWebView2WebResourceResponse** response) {
  return Record(__func__, content, statusCode, reasonPhrase, headers, response);
}
HRESULT FakeEnvironment::get_BrowserVersionString(LPWSTR* versionInfo) { return Record(__func__, versionInfo); }
// Each add_ calls Subscribe with its own method name, so the handler is filed under
// "NewBrowserVersionAvailable" and found again by the matching remove_.
HRESULT FakeEnvironment::add_NewBrowserVersionAvailable(ICoreWebView2NewBrowserVersionAvailableEventHandler* handler,
                                                        EventRegistrationToken* token) {
  return Subscribe(__func__, handler, token);
}
HRESULT FakeEnvironment::remove_NewBrowserVersionAvailable(EventRegistrationToken token) {
  return Unsubscribe(__func__, token);
}
HRESULT FakeEnvironment::CreateWebResourceRequest(LPCWSTR uri, LPCWSTR method, IStream* postData, LPCWSTR headers,
                                                  ICoreWebView2WebResourceRequest** request) {
  return Record(__func__, uri, method, postData, headers, request);
}
HRESULT FakeEnvironment::CreateCoreWebView2CompositionController(
    HWND parentWindow, ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler* handler) {
  return Start(__func__, handler, parentWindow);
}
HRESULT FakeEnvironment::CreateCoreWebView2PointerInfo(ICoreWebView2PointerInfo** pointerInfo) {
  return Record(__func__, pointerInfo);
}
HRESULT FakeEnvironment::GetAutomationProviderForWindow(HWND window, IUnknown** provider) {
  return Record(__func__, window, provider);
}

FakeController::FakeController() : FakeObject({IidText::ICoreWebView2Controller}) {}

HRESULT FakeController::get_IsVisible(BOOL* isVisible) { return Record(__func__, isVisible); }
HRESULT FakeController::put_IsVisible(BOOL isVisible) { return Record(__func__, isVisible); }
HRESULT FakeController::get_Bounds(RECT* bounds) { return Record(__func__, bounds); }
HRESULT FakeController::put_Bounds(RECT bounds) { return Record(__func__, bounds); }
HRESULT FakeController::get_ZoomFactor(double* zoomFactor) { return Record(__func__, zoomFactor); }
HRESULT FakeController::put_ZoomFactor(double zoomFactor) { return Record(__func__, zoomFactor); }
HRESULT FakeController::add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler* handler,
                                              EventRegistrationToken* token) {
  return Subscribe(__func__, handler, token);
}
HRESULT FakeController::remove_ZoomFactorChanged(EventRegistrationToken token) { return Unsubscribe(__func__, token); }
HRESULT FakeController::SetBoundsAndZoomFactor(RECT bounds, double zoomFactor) {
  return Record(__func__, bounds, zoomFactor);
}
HRESULT FakeController::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) { return Record(__func__, reason); }
HRESULT FakeController::add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler* handler,
                                               EventRegistrationToken* token) {
  return Subscribe(__func__, handler, token);
}
HRESULT FakeController::remove_MoveFocusRequested(EventRegistrationToken token) { return Unsubscribe(__func__, token); }
// GotFocus and LostFocus share one handler type but are kept under separate event names, so
// removing one leaves the other's handler kept.
HRESULT FakeController::add_GotFocus(ICoreWebView2FocusChangedEventHandler* handler, EventRegistrationToken* token) {
  return Subscribe(__func__, handler, token);
}
HRESULT FakeController::remove_GotFocus(EventRegistrationToken token) { return Unsubscribe(__func__, token); }
HRESULT FakeController::add_LostFocus(ICoreWebView2FocusChangedEventHandler* handler, EventRegistrationToken* token) {
  return Subscribe(__func__, handler, token);
}
HRESULT FakeController::remove_LostFocus(EventRegistrationToken token) { return Unsubscribe(__func__, token); }
HRESULT FakeController::add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                                                  EventRegistrationToken* token) {
  return Subscribe(__func__, handler, token);
}
HRESULT FakeController::remove_AcceleratorKeyPressed(EventRegistrationToken token) {
  return Unsubscribe(__func__, token);
}
HRESULT FakeController::get_ParentWindow(HWND* parentWindow) { return Record(__func__, parentWindow); }
HRESULT FakeController::put_ParentWindow(HWND parentWindow) { return Record(__func__, parentWindow); }
HRESULT FakeController::NotifyParentWindowPositionChanged() { return Record(__func__); }
HRESULT FakeController::Close() { return Record(__func__); }
HRESULT FakeController::get_CoreWebView2(ICoreWebView2** coreWebView2) { return Record(__func__, coreWebView2); }

// Passes the identifiers of ICoreWebView2 and its versions _2 through _15 to FakeObject.
FakeWebView::FakeWebView()
    : FakeObject({IidText::ICoreWebView2, IidText::ICoreWebView2_2, IidText::ICoreWebView2_3, IidText::ICoreWebView2_4,
                  IidText::ICoreWebView2_5, IidText::ICoreWebView2_6, IidText::ICoreWebView2_7,
                  IidText::ICoreWebView2_8, IidText::ICoreWebView2_9, IidText::ICoreWebView2_10,
                  IidText::ICoreWebView2_11, IidText::ICoreWebView2_12, IidText::ICoreWebView2_13,
                  IidText::ICoreWebView2_14, IidText::ICoreWebView2_15}) {}

HRESULT FakeWebView::get_Settings(ICoreWebView2Settings** settings) { return Record(__func__, settings); }
// Records the method name, then answers E_NOTIMPL; while probing it answers S_OK instead.
HRESULT FakeWebView::Unimplemented(const char* method) {
  Record(method);
  return probing ? S_OK : E_NOTIMPL;
}
HRESULT FakeWebView::get_Source(LPWSTR* uri) { return Record(__func__, uri); }
HRESULT FakeWebView::Navigate(LPCWSTR uri) { return Record(__func__, uri); }
HRESULT FakeWebView::NavigateToString(LPCWSTR htmlContent) { return Record(__func__, htmlContent); }
HRESULT FakeWebView::add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                            EventRegistrationToken* token) {
  return Subscribe(__func__, handler, token);
}
HRESULT FakeWebView::remove_NavigationStarting(EventRegistrationToken token) { return Unsubscribe(__func__, token); }
HRESULT FakeWebView::add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* handler,
                                        EventRegistrationToken* token) {
  return Subscribe(__func__, handler, token);
}
HRESULT FakeWebView::remove_ContentLoading(EventRegistrationToken token) { return Unsubscribe(__func__, token); }
HRESULT FakeWebView::add_SourceChanged(ICoreWebView2SourceChangedEventHandler* handler, EventRegistrationToken* token) {
  return Subscribe(__func__, handler, token);
}
HRESULT FakeWebView::remove_SourceChanged(EventRegistrationToken token) { return Unsubscribe(__func__, token); }
HRESULT FakeWebView::add_HistoryChanged(ICoreWebView2HistoryChangedEventHandler* handler,
                                        EventRegistrationToken* token) {
  return Subscribe(__func__, handler, token);
}
HRESULT FakeWebView::remove_HistoryChanged(EventRegistrationToken token) { return Unsubscribe(__func__, token); }
HRESULT FakeWebView::add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                             EventRegistrationToken* token) {
  return Subscribe(__func__, handler, token);
}
HRESULT FakeWebView::remove_NavigationCompleted(EventRegistrationToken token) { return Unsubscribe(__func__, token); }
// Frame navigation handlers are kept as "FrameNavigationStarting" and "FrameNavigationCompleted",
// apart from the top-level events, because EventName keeps the whole text after the underscore.
HRESULT FakeWebView::add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                 EventRegistrationToken* token) {
  return Subscribe(__func__, handler, token);
}
HRESULT FakeWebView::remove_FrameNavigationStarting(EventRegistrationToken token) {
  return Unsubscribe(__func__, token);
}
HRESULT FakeWebView::add_FrameNavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                                  EventRegistrationToken* token) {
  return Subscribe(__func__, handler, token);
}
HRESULT FakeWebView::remove_FrameNavigationCompleted(EventRegistrationToken token) {
  return Unsubscribe(__func__, token);
}
HRESULT FakeWebView::add_ScriptDialogOpening(ICoreWebView2ScriptDialogOpeningEventHandler* handler,
                                             EventRegistrationToken* token) {
  return Subscribe(__func__, handler, token);
}
HRESULT FakeWebView::remove_ScriptDialogOpening(EventRegistrationToken token) { return Unsubscribe(__func__, token); }
HRESULT FakeWebView::add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* handler,
                                             EventRegistrationToken* token) {
  return Subscribe(__func__, handler, token);
}
HRESULT FakeWebView::remove_PermissionRequested(EventRegistrationToken token) { return Unsubscribe(__func__, token); }
HRESULT FakeWebView::add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler, EventRegistrationToken* token) {
  return Subscribe(__func__, handler, token);
}
HRESULT FakeWebView::remove_ProcessFailed(EventRegistrationToken token) { return Unsubscribe(__func__, token); }
// Methods that finish through a completion handler go to Start with the handler first and their
// other arguments after it, in the order the interface declares them.
HRESULT FakeWebView::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR javaScript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
  return Start(__func__, handler, javaScript);
}
HRESULT FakeWebView::RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) { return Record(__func__, id); }
HRESULT FakeWebView::ExecuteScript(LPCWSTR javaScript, ICoreWebView2ExecuteScriptCompletedHandler* handler) {
  return Start(__func__, handler, javaScript);
}
// The image stream is handed to Start along with the format; nothing is written to it here.
HRESULT FakeWebView::CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT imageFormat, IStream* imageStream,
                                    ICoreWebView2CapturePreviewCompletedHandler* handler) {
  return Start(__func__, handler, imageFormat, imageStream);
}
HRESULT FakeWebView::Reload() { return Record(__func__); }
HRESULT FakeWebView::PostWebMessageAsJson(LPCWSTR webMessageAsJson) { return Record(__func__, webMessageAsJson); }
HRESULT FakeWebView::PostWebMessageAsString(LPCWSTR webMessageAsString) { return Record(__func__, webMessageAsString); }
HRESULT FakeWebView::add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                            EventRegistrationToken* token) {
  return Subscribe(__func__, handler, token);
}
HRESULT FakeWebView::remove_WebMessageReceived(EventRegistrationToken token) { return Unsubscribe(__func__, token); }
HRESULT FakeWebView::CallDevToolsProtocolMethod(LPCWSTR methodName, LPCWSTR parametersAsJson,
                                                ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) {
  return Start(__func__, handler, methodName, parametersAsJson);
}
HRESULT FakeWebView::get_BrowserProcessId(UINT32* value) { return Record(__func__, value); }
HRESULT FakeWebView::get_CanGoBack(BOOL* canGoBack) { return Record(__func__, canGoBack); }
HRESULT FakeWebView::get_CanGoForward(BOOL* canGoForward) { return Record(__func__, canGoForward); }
HRESULT FakeWebView::GoBack() { return Record(__func__); }
HRESULT FakeWebView::GoForward() { return Record(__func__); }
HRESULT FakeWebView::GetDevToolsProtocolEventReceiver(LPCWSTR eventName,
                                                      ICoreWebView2DevToolsProtocolEventReceiver** receiver) {
  return Record(__func__, eventName, receiver);
}
HRESULT FakeWebView::Stop() { return Record(__func__); }
HRESULT FakeWebView::add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                            EventRegistrationToken* token) {
  return Subscribe(__func__, handler, token);
}
HRESULT FakeWebView::remove_NewWindowRequested(EventRegistrationToken token) { return Unsubscribe(__func__, token); }
HRESULT FakeWebView::add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler* handler,
                                              EventRegistrationToken* token) {
  return Subscribe(__func__, handler, token);
}
HRESULT FakeWebView::remove_DocumentTitleChanged(EventRegistrationToken token) { return Unsubscribe(__func__, token); }
HRESULT FakeWebView::get_DocumentTitle(LPWSTR* title) { return Record(__func__, title); }
HRESULT FakeWebView::AddHostObjectToScript(LPCWSTR name, VARIANT* object) { return Record(__func__, name, object); }
HRESULT FakeWebView::RemoveHostObjectFromScript(LPCWSTR name) { return Record(__func__, name); }
HRESULT FakeWebView::OpenDevToolsWindow() { return Record(__func__); }
HRESULT FakeWebView::add_ContainsFullScreenElementChanged(
    ICoreWebView2ContainsFullScreenElementChangedEventHandler* handler, EventRegistrationToken* token) {
  return Subscribe(__func__, handler, token);
}
HRESULT FakeWebView::remove_ContainsFullScreenElementChanged(EventRegistrationToken token) {
  return Unsubscribe(__func__, token);
}
HRESULT FakeWebView::get_ContainsFullScreenElement(BOOL* containsFullScreenElement) {
  return Record(__func__, containsFullScreenElement);
}
HRESULT FakeWebView::add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                              EventRegistrationToken* token) {
  return Subscribe(__func__, handler, token);
}
HRESULT FakeWebView::remove_WebResourceRequested(EventRegistrationToken token) { return Unsubscribe(__func__, token); }
HRESULT FakeWebView::AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) {
  return Record(__func__, uri, resourceContext);
}
HRESULT FakeWebView::RemoveWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) {
  return Record(__func__, uri, resourceContext);
}
HRESULT FakeWebView::add_WindowCloseRequested(ICoreWebView2WindowCloseRequestedEventHandler* handler,
                                              EventRegistrationToken* token) {
  return Subscribe(__func__, handler, token);
}
HRESULT FakeWebView::remove_WindowCloseRequested(EventRegistrationToken token) { return Unsubscribe(__func__, token); }
HRESULT FakeWebView::add_FaviconChanged(ICoreWebView2FaviconChangedEventHandler* handler,
                                        EventRegistrationToken* token) {
  return Subscribe(__func__, handler, token);
}
HRESULT FakeWebView::remove_FaviconChanged(EventRegistrationToken token) { return Unsubscribe(__func__, token); }
HRESULT FakeWebView::get_FaviconUri(LPWSTR* value) { return Record(__func__, value); }
HRESULT FakeWebView::GetFavicon(COREWEBVIEW2_FAVICON_IMAGE_FORMAT format,
                                ICoreWebView2GetFaviconCompletedHandler* completedHandler) {
  return Start(__func__, completedHandler, format);
}

FakeNavigationCompletedArgs::FakeNavigationCompletedArgs()
    : FakeObject({IidText::ICoreWebView2NavigationCompletedEventArgs}) {}

HRESULT FakeNavigationCompletedArgs::get_IsSuccess(BOOL* isSuccess) { return Record(__func__, isSuccess); }
HRESULT FakeNavigationCompletedArgs::get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* webErrorStatus) {
  return Record(__func__, webErrorStatus);
}
HRESULT FakeNavigationCompletedArgs::get_NavigationId(UINT64* navigationId) { return Record(__func__, navigationId); }

FakeDevToolsReceiver::FakeDevToolsReceiver() : FakeObject({IidText::ICoreWebView2DevToolsProtocolEventReceiver}) {}

// The DevTools receiver keeps its handlers under "DevToolsProtocolEventReceived" like any other
// event, so Drop and HandlersOf work on it the same way.
HRESULT FakeDevToolsReceiver::add_DevToolsProtocolEventReceived(
    ICoreWebView2DevToolsProtocolEventReceivedEventHandler* handler, EventRegistrationToken* token) {
  return Subscribe(__func__, handler, token);
}
HRESULT FakeDevToolsReceiver::remove_DevToolsProtocolEventReceived(EventRegistrationToken token) {
  return Unsubscribe(__func__, token);
}

// Answers the method names in the order they were recorded, including the QueryInterface entries
// added by QueryInterface below.
std::vector<std::string> FakeOptions::Methods() const {
  std::vector<std::string> methods;
  for (const RecordedCall& call : calls) methods.push_back(call.method);
  return methods;
}

// Unlike the other fakes, the options object chooses which interface versions it answers, limited
// by versions_.
HRESULT FakeOptions::QueryInterface(REFIID id, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // One entry per options interface, each pointer cast to that interface so that the caller gets
  // the matching interface pointer.
  const struct {
    const char* name;
    const char* text;
    void* pointer;
  } answers[] = {
      {"ICoreWebView2EnvironmentOptions", IidText::ICoreWebView2EnvironmentOptions,
       static_cast<ICoreWebView2EnvironmentOptions*>(this)},
      {"ICoreWebView2EnvironmentOptions2", IidText::ICoreWebView2EnvironmentOptions2,
       static_cast<ICoreWebView2EnvironmentOptions2*>(this)},
      {"ICoreWebView2EnvironmentOptions3", IidText::ICoreWebView2EnvironmentOptions3,
       static_cast<ICoreWebView2EnvironmentOptions3*>(this)},
      {"ICoreWebView2EnvironmentOptions4", IidText::ICoreWebView2EnvironmentOptions4,
       static_cast<ICoreWebView2EnvironmentOptions4*>(this)},
      {"ICoreWebView2EnvironmentOptions5", IidText::ICoreWebView2EnvironmentOptions5,
       static_cast<ICoreWebView2EnvironmentOptions5*>(this)},
      {"ICoreWebView2EnvironmentOptions6", IidText::ICoreWebView2EnvironmentOptions6,
       static_cast<ICoreWebView2EnvironmentOptions6*>(this)},
      {"ICoreWebView2EnvironmentOptions7", IidText::ICoreWebView2EnvironmentOptions7,
       static_cast<ICoreWebView2EnvironmentOptions7*>(this)},
      {"ICoreWebView2EnvironmentOptions8", IidText::ICoreWebView2EnvironmentOptions8,
       static_cast<ICoreWebView2EnvironmentOptions8*>(this)},
  };
  // IUnknown is answered with the first interface's pointer whatever versions_ holds, and it is
  // not recorded.
  if (IsEqualIID(id, IidOf(IidText::IUnknown))) {
    *object = answers[0].pointer;
  } else {
    // Only the first versions_ interfaces are answered, capped at the table's 8: with versions_ 3,
    // a query for ICoreWebView2EnvironmentOptions4 finds no match and gets E_NOINTERFACE. A
    // matching query is recorded as "QueryInterface " followed by the interface name.
    for (int version = 0; version < versions_ && version < 8; ++version) {
      if (!IsEqualIID(id, IidOf(answers[version].text))) continue;
      calls.push_back(RecordedCall{std::string("QueryInterface ") + answers[version].name, {}, {}, {}, {}});
      *object = answers[version].pointer;
      break;
    }
  }
  // *object was cleared on entry, so null here means no match; each interface handed out, IUnknown
  // included, takes one AddRef.
  if (*object == nullptr) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

// When texts has an entry for the method, only the name is recorded and the configured text is
// written as a CoTaskMemAlloc copy noted in handedOutTexts; otherwise the out pointer goes to
// Record as for any other getter. With probing set, or when Record fails, *value is left
// untouched.
HRESULT FakeOptions::Text(const char* method, LPWSTR* value) {
  const auto text = texts.find(method);
  if (text == texts.end()) return Record(method, value);
  const HRESULT result = Record(method);
  if (probing || FAILED(result)) return result;
  const std::size_t bytes = (text->second.size() + 1) * sizeof(WCHAR);
  *value = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  std::memcpy(*value, text->second.c_str(), bytes);
  handedOutTexts.push_back(*value);
  return result;
}

// The three string getters go through Text, so a test can set each one's answer in texts.
HRESULT FakeOptions::get_AdditionalBrowserArguments(LPWSTR* value) { return Text(__func__, value); }
HRESULT FakeOptions::put_AdditionalBrowserArguments(LPCWSTR value) { return Record(__func__, value); }
HRESULT FakeOptions::get_Language(LPWSTR* value) { return Text(__func__, value); }
HRESULT FakeOptions::put_Language(LPCWSTR value) { return Record(__func__, value); }
HRESULT FakeOptions::get_TargetCompatibleBrowserVersion(LPWSTR* value) { return Text(__func__, value); }
HRESULT FakeOptions::put_TargetCompatibleBrowserVersion(LPCWSTR value) { return Record(__func__, value); }
HRESULT FakeOptions::get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) { return Record(__func__, allow); }
HRESULT FakeOptions::put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) { return Record(__func__, allow); }
HRESULT FakeOptions::get_ExclusiveUserDataFolderAccess(BOOL* value) { return Record(__func__, value); }
HRESULT FakeOptions::put_ExclusiveUserDataFolderAccess(BOOL value) { return Record(__func__, value); }
HRESULT FakeOptions::get_IsCustomCrashReportingEnabled(BOOL* value) { return Record(__func__, value); }
HRESULT FakeOptions::put_IsCustomCrashReportingEnabled(BOOL value) { return Record(__func__, value); }
// None, in an empty array of the caller's to free, as the runtime hands them out.
HRESULT FakeOptions::GetCustomSchemeRegistrations(UINT32* count, ICoreWebView2CustomSchemeRegistration*** schemes) {
  // count and the array are written only when not probing and Record succeeded; the one-pointer
  // allocation behind a count of 0 is noted in handedOutTexts along with the texts.
  const HRESULT result = Record(__func__);
  if (probing || FAILED(result)) return result;
  *count = 0;
  *schemes = static_cast<ICoreWebView2CustomSchemeRegistration**>(CoTaskMemAlloc(sizeof(void*)));
  handedOutTexts.push_back(*schemes);
  return result;
}
// Only the count is recorded; the array itself is not read.
HRESULT FakeOptions::SetCustomSchemeRegistrations(UINT32 count, ICoreWebView2CustomSchemeRegistration**) {
  return Record(__func__, count);
}
// These and the remaining getters and setters pass their value or out pointer straight to Record,
// with no text of their own.
HRESULT FakeOptions::get_EnableTrackingPrevention(BOOL* value) { return Record(__func__, value); }
HRESULT FakeOptions::put_EnableTrackingPrevention(BOOL value) { return Record(__func__, value); }
HRESULT FakeOptions::get_AreBrowserExtensionsEnabled(BOOL* value) { return Record(__func__, value); }
HRESULT FakeOptions::put_AreBrowserExtensionsEnabled(BOOL value) { return Record(__func__, value); }
HRESULT FakeOptions::get_ChannelSearchKind(COREWEBVIEW2_CHANNEL_SEARCH_KIND* value) { return Record(__func__, value); }
HRESULT FakeOptions::put_ChannelSearchKind(COREWEBVIEW2_CHANNEL_SEARCH_KIND value) { return Record(__func__, value); }
HRESULT FakeOptions::get_ReleaseChannels(COREWEBVIEW2_RELEASE_CHANNELS* value) { return Record(__func__, value); }
HRESULT FakeOptions::put_ReleaseChannels(COREWEBVIEW2_RELEASE_CHANNELS value) { return Record(__func__, value); }
HRESULT FakeOptions::get_ScrollBarStyle(COREWEBVIEW2_SCROLLBAR_STYLE* value) { return Record(__func__, value); }
HRESULT FakeOptions::put_ScrollBarStyle(COREWEBVIEW2_SCROLLBAR_STYLE value) { return Record(__func__, value); }
