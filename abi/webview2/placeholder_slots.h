/*
 * Lets a class implement the newest view interface while writing only the methods it needs.
 * PlaceholderSlots derives from the interface it is given and overrides each later-version method,
 * and each override forwards its own name, taken from __func__, to the virtual Unimplemented hook.
 * A derived class can override a single method, or override Unimplemented to change the answer of
 * every method it did not write. IUnknown's three methods and ICoreWebView2's own methods get no
 * body here, so the derived class must still supply them before it can be instantiated.
 */
#pragma once

// Answers every method of ICoreWebView2_2 to ICoreWebView2_14 with E_NOTIMPL, each taking its
// published parameters, so that an implementation of ICoreWebView2_15 (a test fake, the
// stand-in) writes only the methods it means:
//   class View : public PlaceholderSlots<ICoreWebView2_15> { ... };
// Each of them goes through Unimplemented with its own name, for an implementation that notes
// or journals the call.

#include "webview2/webview_versions.h"

// Interface must be a type whose base chain declares every method below as virtual with these
// exact parameter types; otherwise the override specifiers stop compilation.
template <class Interface>
struct PlaceholderSlots : Interface {
  // Declared only in this template, so it takes a vtable slot after all of the interface's slots
  // and shifts none of them. Because it is virtual, the bodies below reach a derived override.
  // Without one, every method answers E_NOTIMPL; for example, put_IsMuted(TRUE) returns E_NOTIMPL
  // and changes nothing.
  virtual HRESULT Unimplemented(const char* /*method*/) { return E_NOTIMPL; }

  // Each body is marked override, so a parameter list that drifts from the interface's declaration
  // stops compilation instead of quietly adding a new virtual and leaving the real slot abstract.
  HRESULT STDMETHODCALLTYPE add_WebResourceResponseReceived(ICoreWebView2WebResourceResponseReceivedEventHandler*,
                                                            EventRegistrationToken*) override {
    return Unimplemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE remove_WebResourceResponseReceived(EventRegistrationToken) override {
    return Unimplemented(__func__);
  }
  // The default bodies never dereference pointer parameters, so a null pointer is answered with
  // E_NOTIMPL like any other value.
  HRESULT STDMETHODCALLTYPE NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest*) override {
    return Unimplemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE add_DOMContentLoaded(ICoreWebView2DOMContentLoadedEventHandler*,
                                                 EventRegistrationToken*) override {
    return Unimplemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE remove_DOMContentLoaded(EventRegistrationToken) override { return Unimplemented(__func__); }
  // The default bodies of getters never write their out-parameter, so after such a call the
  // caller's variable keeps whatever it held before; callers must check the HRESULT before reading
  // it.
  HRESULT STDMETHODCALLTYPE get_CookieManager(ICoreWebView2CookieManager**) override { return Unimplemented(__func__); }
  HRESULT STDMETHODCALLTYPE get_Environment(ICoreWebView2Environment**) override { return Unimplemented(__func__); }
  // The default bodies neither call nor AddRef a completion handler passed to them, so no
  // completion ever arrives for a call answered by E_NOTIMPL.
  HRESULT STDMETHODCALLTYPE TrySuspend(ICoreWebView2TrySuspendCompletedHandler*) override {
    return Unimplemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE Resume() override { return Unimplemented(__func__); }
  HRESULT STDMETHODCALLTYPE get_IsSuspended(BOOL*) override { return Unimplemented(__func__); }
  HRESULT STDMETHODCALLTYPE SetVirtualHostNameToFolderMapping(LPCWSTR, LPCWSTR,
                                                              COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND) override {
    return Unimplemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE ClearVirtualHostNameToFolderMapping(LPCWSTR) override { return Unimplemented(__func__); }
  // An add_ answered by the default body registers nothing and leaves the token unwritten.
  HRESULT STDMETHODCALLTYPE add_FrameCreated(ICoreWebView2FrameCreatedEventHandler*, EventRegistrationToken*) override {
    return Unimplemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE remove_FrameCreated(EventRegistrationToken) override { return Unimplemented(__func__); }
  HRESULT STDMETHODCALLTYPE add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler*,
                                                 EventRegistrationToken*) override {
    return Unimplemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE remove_DownloadStarting(EventRegistrationToken) override { return Unimplemented(__func__); }
  HRESULT STDMETHODCALLTYPE add_ClientCertificateRequested(ICoreWebView2ClientCertificateRequestedEventHandler*,
                                                           EventRegistrationToken*) override {
    return Unimplemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE remove_ClientCertificateRequested(EventRegistrationToken) override {
    return Unimplemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE OpenTaskManagerWindow() override { return Unimplemented(__func__); }
  HRESULT STDMETHODCALLTYPE PrintToPdf(LPCWSTR, ICoreWebView2PrintSettings*,
                                       ICoreWebView2PrintToPdfCompletedHandler*) override {
    return Unimplemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE add_IsMutedChanged(ICoreWebView2IsMutedChangedEventHandler*,
                                               EventRegistrationToken*) override {
    return Unimplemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE remove_IsMutedChanged(EventRegistrationToken) override { return Unimplemented(__func__); }
  HRESULT STDMETHODCALLTYPE get_IsMuted(BOOL*) override { return Unimplemented(__func__); }
  HRESULT STDMETHODCALLTYPE put_IsMuted(BOOL) override { return Unimplemented(__func__); }
  HRESULT STDMETHODCALLTYPE add_IsDocumentPlayingAudioChanged(ICoreWebView2IsDocumentPlayingAudioChangedEventHandler*,
                                                              EventRegistrationToken*) override {
    return Unimplemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE remove_IsDocumentPlayingAudioChanged(EventRegistrationToken) override {
    return Unimplemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE get_IsDocumentPlayingAudio(BOOL*) override { return Unimplemented(__func__); }
  HRESULT STDMETHODCALLTYPE add_IsDefaultDownloadDialogOpenChanged(
      ICoreWebView2IsDefaultDownloadDialogOpenChangedEventHandler*, EventRegistrationToken*) override {
    return Unimplemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE remove_IsDefaultDownloadDialogOpenChanged(EventRegistrationToken) override {
    return Unimplemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE get_IsDefaultDownloadDialogOpen(BOOL*) override { return Unimplemented(__func__); }
  HRESULT STDMETHODCALLTYPE OpenDefaultDownloadDialog() override { return Unimplemented(__func__); }
  HRESULT STDMETHODCALLTYPE CloseDefaultDownloadDialog() override { return Unimplemented(__func__); }
  HRESULT STDMETHODCALLTYPE
  get_DefaultDownloadDialogCornerAlignment(COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT*) override {
    return Unimplemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE
  put_DefaultDownloadDialogCornerAlignment(COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT) override {
    return Unimplemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE get_DefaultDownloadDialogMargin(POINT*) override { return Unimplemented(__func__); }
  // POINT is taken by value, eight bytes on the stack on x86, matching the getter's POINT*
  // out-parameter above.
  HRESULT STDMETHODCALLTYPE put_DefaultDownloadDialogMargin(POINT) override { return Unimplemented(__func__); }
  HRESULT STDMETHODCALLTYPE add_BasicAuthenticationRequested(ICoreWebView2BasicAuthenticationRequestedEventHandler*,
                                                             EventRegistrationToken*) override {
    return Unimplemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE remove_BasicAuthenticationRequested(EventRegistrationToken) override {
    return Unimplemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethodForSession(
      LPCWSTR, LPCWSTR, LPCWSTR, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*) override {
    return Unimplemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE add_ContextMenuRequested(ICoreWebView2ContextMenuRequestedEventHandler*,
                                                     EventRegistrationToken*) override {
    return Unimplemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE remove_ContextMenuRequested(EventRegistrationToken) override {
    return Unimplemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE add_StatusBarTextChanged(ICoreWebView2StatusBarTextChangedEventHandler*,
                                                     EventRegistrationToken*) override {
    return Unimplemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE remove_StatusBarTextChanged(EventRegistrationToken) override {
    return Unimplemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE get_StatusBarText(LPWSTR*) override { return Unimplemented(__func__); }
  HRESULT STDMETHODCALLTYPE get_Profile(ICoreWebView2Profile**) override { return Unimplemented(__func__); }
  HRESULT STDMETHODCALLTYPE add_ServerCertificateErrorDetected(ICoreWebView2ServerCertificateErrorDetectedEventHandler*,
                                                               EventRegistrationToken*) override {
    return Unimplemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE remove_ServerCertificateErrorDetected(EventRegistrationToken) override {
    return Unimplemented(__func__);
  }
  // A method added to a newer version of the interface needs its own body here; otherwise every
  // derived class must write it.
  HRESULT STDMETHODCALLTYPE
  ClearServerCertificateErrorActions(ICoreWebView2ClearServerCertificateErrorActionsCompletedHandler*) override {
    return Unimplemented(__func__);
  }
};
