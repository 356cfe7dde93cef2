/*
 * Declares the controller interface that sizes, shows, focuses and reparents the browser, and that
 * hands out the view itself through get_CoreWebView2. Its methods sit in one vtable after
 * IUnknown's three, in declaration order, so inserting or reordering a declaration moves every
 * later slot and sends calls to the wrong method. Each event follows one pattern: add_ writes a
 * token, and passing that same token by value to remove_ ends the subscription.
 */
#pragma once

// The controller: places the browser in its parent window. Bounds travel as a RECT by value and
// the zoom factor as a double by value: on x86 both go on the stack (16 and 8 bytes).

#include <windows.h>
#include <unknwn.h>
#include <eventtoken.h>

#include <cstdint>

#include "webview2/handlers.h"
#include "webview2/iid_text.h"

// Fixed at 32 bits so the value passed to MoveFocus always occupies exactly one int, whatever size
// the compiler would pick for a plain enum.
enum COREWEBVIEW2_MOVE_FOCUS_REASON : std::int32_t {
  COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC = 0,
  COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT = 1,
  COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS = 2,
};

namespace IidText {
inline constexpr char ICoreWebView2Controller[] = "{4d00c0d1-9434-4eb6-8078-8697a560334f}";
}  // namespace IidText

// Slots 3 to 25.
struct ICoreWebView2Controller : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* isVisible) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL isVisible) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoomFactor) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoomFactor) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler* handler,
                                                          EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken token) = 0;
  // Under STDMETHODCALLTYPE on x86 the callee pops this, the RECT and the double, 4 + 16 + 8 = 28
  // bytes, so a change to either parameter's type would unbalance the stack.
  virtual HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoomFactor) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler* handler,
                                                           EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken token) = 0;
  // Gained and lost focus share one handler interface and their argument is an empty IUnknown, so
  // a single handler object registered for both cannot tell which one fired; register separate
  // objects to tell them apart.
  virtual HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler* handler,
                                                 EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler* handler,
                                                  EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                                                              EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parentWindow) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parentWindow) = 0;
  virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
  // Out-parameter for the view that this controller hosts; the view's methods are then called
  // through that pointer.
  virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** coreWebView2) = 0;
};
