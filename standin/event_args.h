/*
 * Declares the argument objects for the view's navigation events and for the controller's
 * MoveFocusRequested and AcceleratorKeyPressed events. Each object takes all its reported values
 * at construction and keeps them in const members, so every handler of one event sees the same
 * values. Only Cancel and Handled change: handlers set them through put_ calls, and plain C++
 * accessors outside the COM interface let the view read the outcome once the event has been
 * raised.
 */
#pragma once

// The objects the view hands to the handlers of its navigation events.

#include <windows.h>
#include <unknwn.h>

#include <cstdint>
#include <string>

#include "base/com_object.h"
#include "event_args_interfaces.h"
#include "webview2/webview2.h"

class NavigationStartingArgs : public ComObject<ICoreWebView2NavigationStartingEventArgs> {
 public:
  NavigationStartingArgs(std::wstring uri, bool userInitiated, std::uint64_t navigationId);
  // Starts false, so the navigation goes ahead when no handler sets Cancel; the view reads this
  // after raising NavigationStarting to decide whether to call Load.
  bool cancelled() const { return cancel_; }

  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* isUserInitiated) override;
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* isRedirected) override;
  HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders** requestHeaders) override;
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override;
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override;
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigationId) override;

 private:
  const std::wstring uri_;
  const bool userInitiated_;
  const std::uint64_t navigationId_;
  // This is the only mutable member. Each put_Cancel replaces the value, so with several handlers
  // the last one to write decides.
  bool cancel_ = false;
};

class ContentLoadingArgs : public ComObject<ICoreWebView2ContentLoadingEventArgs> {
 public:
  ContentLoadingArgs(bool isErrorPage, std::uint64_t navigationId);
  HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* isErrorPage) override;
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigationId) override;

 private:
  const bool isErrorPage_;
  const std::uint64_t navigationId_;
};

class SourceChangedArgs : public ComObject<ICoreWebView2SourceChangedEventArgs> {
 public:
  explicit SourceChangedArgs(bool isNewDocument);
  HRESULT STDMETHODCALLTYPE get_IsNewDocument(BOOL* isNewDocument) override;

 private:
  const bool isNewDocument_;
};

class NavigationCompletedArgs : public ComObject<ICoreWebView2NavigationCompletedEventArgs> {
 public:
  NavigationCompletedArgs(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status, std::uint64_t navigationId);
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* isSuccess) override;
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* webErrorStatus) override;
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigationId) override;

 private:
  const bool success_;
  const COREWEBVIEW2_WEB_ERROR_STATUS status_;
  const std::uint64_t navigationId_;
};

class MoveFocusRequestedArgs : public ComObject<ICoreWebView2MoveFocusRequestedEventArgs> {
 public:
  explicit MoveFocusRequestedArgs(COREWEBVIEW2_MOVE_FOCUS_REASON reason);
  // Starts false; handlers set it through put_Handled, and the raising code reads it back here.
  bool handled() const { return handled_; }

  HRESULT STDMETHODCALLTYPE get_Reason(COREWEBVIEW2_MOVE_FOCUS_REASON* reason) override;
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override;
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override;

 private:
  const COREWEBVIEW2_MOVE_FOCUS_REASON reason_;
  bool handled_ = false;
};

// A key message as the host's accelerator handlers see it, before the page does.
class AcceleratorKeyPressedArgs : public ComObject<ICoreWebView2AcceleratorKeyPressedEventArgs> {
 public:
  AcceleratorKeyPressedArgs(COREWEBVIEW2_KEY_EVENT_KIND kind, UINT virtualKey, LPARAM lParam);
  bool handled() const { return handled_; }

  HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* keyEventKind) override;
  HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* virtualKey) override;
  HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* lParam) override;
  HRESULT STDMETHODCALLTYPE get_PhysicalKeyStatus(COREWEBVIEW2_PHYSICAL_KEY_STATUS* physicalKeyStatus) override;
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override;
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override;

 private:
  // These three values are fixed for the object's life; handlers change only handled_.
  const COREWEBVIEW2_KEY_EVENT_KIND kind_;
  const UINT virtualKey_;
  // The key message's LPARAM is kept whole: get_KeyEventLParam truncates it and
  // get_PhysicalKeyStatus decodes its bits, both from this one value.
  const LPARAM lParam_;
  bool handled_ = false;
};
