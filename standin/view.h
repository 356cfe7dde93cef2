#pragma once

// The view, ICoreWebView2 up to ICoreWebView2_15 on one object. It owns the WebView2 side of a
// page (navigation ids, the order of the events, handlers and tokens, host objects) and drives a
// page engine for the rest. The controller creates it on its child window and ends it at Close.

#include <windows.h>
#include <oaidl.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "base/com_object.h"
#include "engine/page_engine.h"
#include "event_list.h"
#include "webview2/placeholder_slots.h"
#include "webview2/webview2.h"

// The view's events, each once: X(Event, its handler interface, whether that interface is opaque
// here). The events of ICoreWebView2_2 to ICoreWebView2_14 are kept by token, never raised.
#define STANDIN_VIEW_EVENTS(X)                                                                              \
  X(NavigationStarting, ICoreWebView2NavigationStartingEventHandler, false)                                 \
  X(ContentLoading, ICoreWebView2ContentLoadingEventHandler, false)                                         \
  X(SourceChanged, ICoreWebView2SourceChangedEventHandler, false)                                           \
  X(HistoryChanged, ICoreWebView2HistoryChangedEventHandler, false)                                         \
  X(NavigationCompleted, ICoreWebView2NavigationCompletedEventHandler, false)                               \
  X(FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler, false)                            \
  X(FrameNavigationCompleted, ICoreWebView2NavigationCompletedEventHandler, false)                          \
  X(ScriptDialogOpening, ICoreWebView2ScriptDialogOpeningEventHandler, false)                               \
  X(PermissionRequested, ICoreWebView2PermissionRequestedEventHandler, false)                               \
  X(ProcessFailed, ICoreWebView2ProcessFailedEventHandler, false)                                           \
  X(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler, false)                                 \
  X(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler, false)                                 \
  X(DocumentTitleChanged, ICoreWebView2DocumentTitleChangedEventHandler, false)                             \
  X(ContainsFullScreenElementChanged, ICoreWebView2ContainsFullScreenElementChangedEventHandler, false)     \
  X(WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler, false)                             \
  X(WindowCloseRequested, ICoreWebView2WindowCloseRequestedEventHandler, false)                             \
  X(FaviconChanged, ICoreWebView2FaviconChangedEventHandler, false)                                         \
  X(WebResourceResponseReceived, ICoreWebView2WebResourceResponseReceivedEventHandler, true)                \
  X(DOMContentLoaded, ICoreWebView2DOMContentLoadedEventHandler, true)                                      \
  X(FrameCreated, ICoreWebView2FrameCreatedEventHandler, true)                                              \
  X(DownloadStarting, ICoreWebView2DownloadStartingEventHandler, true)                                      \
  X(ClientCertificateRequested, ICoreWebView2ClientCertificateRequestedEventHandler, true)                  \
  X(IsMutedChanged, ICoreWebView2IsMutedChangedEventHandler, true)                                          \
  X(IsDocumentPlayingAudioChanged, ICoreWebView2IsDocumentPlayingAudioChangedEventHandler, true)            \
  X(IsDefaultDownloadDialogOpenChanged, ICoreWebView2IsDefaultDownloadDialogOpenChangedEventHandler, true)  \
  X(BasicAuthenticationRequested, ICoreWebView2BasicAuthenticationRequestedEventHandler, true)              \
  X(ContextMenuRequested, ICoreWebView2ContextMenuRequestedEventHandler, true)                              \
  X(StatusBarTextChanged, ICoreWebView2StatusBarTextChangedEventHandler, true)                              \
  X(ServerCertificateErrorDetected, ICoreWebView2ServerCertificateErrorDetectedEventHandler, true)

class View : public ComObject<PlaceholderSlots<ICoreWebView2_15>>, public PageEngineHost {
 public:
  View(HWND window, const PageEngineSettings& settings);
  ~View() override;

  // The end of the view (its controller closed): every handler and host object is let go, the
  // page stops, and later calls answer HRESULT_FROM_WIN32(ERROR_INVALID_STATE).
  void End();
  bool ended() const { return ended_; }

  // The controller's child window hands these on.
  void Paint(HDC dc, const RECT& client);
  void Resize(SIZE size);
  void Input(const PageInput& input);
  void Focus(PageFocus focus);
  void WindowFocus(bool focused);
  HCURSOR Cursor() const;
  // Called when Tab or Shift+Tab leaves the page (forward for Tab), until the end of the view.
  void SetPageLeavesFocusHandler(std::function<void(bool forward)> handler) {
    onPageLeavesFocus_ = std::move(handler);
  }

  // ICoreWebView2
  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override;
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR htmlContent) override;
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR javaScript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) override;
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR javaScript,
                                          ICoreWebView2ExecuteScriptCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT imageFormat, IStream* imageStream,
                                           ICoreWebView2CapturePreviewCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE Reload() override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR webMessageAsJson) override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR webMessageAsString) override;
  HRESULT STDMETHODCALLTYPE
  CallDevToolsProtocolMethod(LPCWSTR methodName, LPCWSTR parametersAsJson,
                             ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* value) override;
  HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* canGoBack) override;
  HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* canGoForward) override;
  HRESULT STDMETHODCALLTYPE GoBack() override;
  HRESULT STDMETHODCALLTYPE GoForward() override;
  HRESULT STDMETHODCALLTYPE
  GetDevToolsProtocolEventReceiver(LPCWSTR eventName, ICoreWebView2DevToolsProtocolEventReceiver** receiver) override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) override;
  HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR name, VARIANT* object) override;
  HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR name) override;
  HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override;
  HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* containsFullScreenElement) override;
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri,
                                                          COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) override;
  HRESULT STDMETHODCALLTYPE
  RemoveWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) override;

  // ICoreWebView2_15
  HRESULT STDMETHODCALLTYPE get_FaviconUri(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE GetFavicon(COREWEBVIEW2_FAVICON_IMAGE_FORMAT format,
                                       ICoreWebView2GetFaviconCompletedHandler* completedHandler) override;

  // The add_ and remove_ of every event.
  STANDIN_VIEW_EVENTS(STANDIN_EVENT_DECLARATIONS)

  // ICoreWebView2_2 to ICoreWebView2_14.
  // Their other methods: journalled, then E_NOTIMPL.
  HRESULT Unimplemented(const char* method) override;

  // PageEngineHost
  void OnPageRequestsNavigation(const std::wstring& uri, bool userInitiated) override;
  void OnContentLoading(bool isErrorPage) override;
  void OnTitleChanged() override;
  void OnLoadFinished(bool success, int webErrorStatus, int httpStatus) override;
  IDispatch* FindHostObject(const std::wstring& name) override;
  void OnPageLeavesFocus(bool forward) override;

 private:
  struct Navigation {
    std::uint64_t id = 0;
    std::wstring uri;
    bool contentLoading = false;  // OnContentLoading came for it
  };

  // Journals the call; answers S_OK, or the error for a call after the end.
  HRESULT Enter(const char* method);
  void StartNavigation(const std::wstring& uri, bool userInitiated);
  void BeginNavigation(const std::wstring& uri, bool userInitiated, std::uint64_t id);
  void FailNavigation(std::uint64_t id, COREWEBVIEW2_WEB_ERROR_STATUS status);
  void CompleteNavigation(std::uint64_t id, bool success, COREWEBVIEW2_WEB_ERROR_STATUS status);
  void RaiseTitleIfChanged();
  void RaiseFaviconIfChanged(const std::wstring& favicon);

  std::unique_ptr<PageEngine> engine_;
  std::function<void(bool forward)> onPageLeavesFocus_;
  bool ended_ = false;
  std::wstring source_ = L"about:blank";
  std::wstring reportedTitle_;
  std::wstring favicon_;
  Navigation current_;              // the navigation under way; id 0 when none
  std::uint64_t stoppedBelow_ = 0;  // navigations with a smaller id were stopped before they began
  std::map<std::wstring, Ref<IDispatch>> hostObjects_;

  STANDIN_VIEW_EVENTS(STANDIN_EVENT_MEMBER)
};
