#pragma once

// The controller, ICoreWebView2Controller: the child window that shows the view inside the
// host's window, its bounds, visibility, zoom and focus, and Close, which ends the view.

#include <windows.h>

#include "base/com_object.h"
#include "engine/page_engine.h"
#include "event_list.h"
#include "view.h"
#include "view_window.h"
#include "webview2/webview2.h"

// The controller's events, each once: X(Event, its handler interface, whether it is opaque here).
#define STANDIN_CONTROLLER_EVENTS(X)                                               \
  X(ZoomFactorChanged, ICoreWebView2ZoomFactorChangedEventHandler, false)          \
  X(MoveFocusRequested, ICoreWebView2MoveFocusRequestedEventHandler, false)        \
  X(GotFocus, ICoreWebView2FocusChangedEventHandler, false)                        \
  X(LostFocus, ICoreWebView2FocusChangedEventHandler, false)                       \
  X(AcceleratorKeyPressed, ICoreWebView2AcceleratorKeyPressedEventHandler, false)

class Controller : public ComObject<ICoreWebView2Controller>, public ViewWindowOwner {
 public:
  // A controller with its child window in parent; a failure HRESULT when the window cannot be made.
  static HRESULT Create(HWND parent, const PageEngineSettings& settings, Ref<Controller>* controller);
  ~Controller() override;

  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* isVisible) override;
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL isVisible) override;
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override;
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoomFactor) override;
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoomFactor) override;
  HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoomFactor) override;
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override;
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parentWindow) override;
  HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parentWindow) override;
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override;
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** coreWebView2) override;
  STANDIN_CONTROLLER_EVENTS(STANDIN_EVENT_DECLARATIONS)

  // ViewWindowOwner
  void PaintWindow(HDC dc, const RECT& client) override;
  void ResizeWindow(SIZE size) override;
  void InputWindow(const PageInput& input) override;
  bool KeyTakenByHost(const PageInput& key, LPARAM lParam) override;
  void WindowFocusChanged(bool gotFocus) override;
  HCURSOR WindowCursor() override;

 private:
  Controller();
  // Journals the call; answers S_OK, or the error for a call after Close.
  HRESULT Enter(const char* method);
  HRESULT SetZoom(double zoomFactor);
  void PageLeavesFocus(bool forward);

  HWND window_ = nullptr;
  Ref<View> view_;
  RECT bounds_{};
  bool visible_ = true;
  double zoomFactor_ = 1.0;
  bool closed_ = false;

  STANDIN_CONTROLLER_EVENTS(STANDIN_EVENT_MEMBER)
};
