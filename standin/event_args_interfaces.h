/*
 * Gives each interface's id as text in IidText, which is the form the ComObject constructor takes.
 * Each interface is declared as a struct derived from IUnknown with pure virtual methods, whose
 * order fixes the vtable. The slot numbers start at 3 because IUnknown's three methods fill slots
 * 0 to 2. Adding, removing or reordering a method shifts every later slot, so a client's call
 * would land on the wrong method.
 */
#pragma once

// The arguments of the view's navigation events, and of the controller's MoveFocusRequested and
// AcceleratorKeyPressed, that the client does not declare itself (it declares the completed
// navigation's, in webview2/navigation_completed_args.h): slot for slot as published.

#include <windows.h>
#include <unknwn.h>

#include "webview2/webview2.h"

// Only declared, because it is named solely as a pointer type; get_RequestHeaders hands out null
// for it.
struct ICoreWebView2HttpRequestHeaders;

namespace IidText {
inline constexpr char ICoreWebView2NavigationStartingEventArgs[] = "{5b495469-e119-438a-9b18-7604f25f2e49}";
inline constexpr char ICoreWebView2ContentLoadingEventArgs[] = "{0c8a1275-9b6b-4901-87ad-70df25bafa6e}";
inline constexpr char ICoreWebView2SourceChangedEventArgs[] = "{31e0e545-1dba-4266-8914-f63848a1f7d7}";
inline constexpr char ICoreWebView2MoveFocusRequestedEventArgs[] = "{2d6aa13b-3839-4a15-92fc-d88b3c0d9c9d}";
inline constexpr char ICoreWebView2AcceleratorKeyPressedEventArgs[] = "{9f760f8a-fb79-42be-9990-7b56900fa9c7}";
}  // namespace IidText

// The numeric values are part of the binary interface, since handlers compare against them, so
// they must stay as written.
enum COREWEBVIEW2_KEY_EVENT_KIND {
  COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN = 0,
  COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP = 1,
  COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN = 2,
  COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_UP = 3,
};

// A key message's LPARAM, field by field in the order of its bits.
struct COREWEBVIEW2_PHYSICAL_KEY_STATUS {
  // Bits 0 to 15 of the LPARAM.
  UINT32 RepeatCount;
  // Bits 16 to 23.
  UINT32 ScanCode;
  // Bit 24; the following BOOLs take bits 29, 30 and 31 in turn. Reordering these fields would
  // change both the published layout and the positional initialisation in event_args.cpp.
  BOOL IsExtendedKey;
  BOOL IsMenuKeyDown;
  BOOL WasKeyDown;
  BOOL IsKeyReleased;
};

// Slots 3 to 9.
struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* isUserInitiated) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* isRedirected) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders** requestHeaders) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigationId) = 0;
};

// Slots 3 and 4.
struct ICoreWebView2ContentLoadingEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* isErrorPage) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigationId) = 0;
};

// Slot 3.
struct ICoreWebView2SourceChangedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_IsNewDocument(BOOL* isNewDocument) = 0;
};

// Slots 3 to 5.
struct ICoreWebView2MoveFocusRequestedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Reason(COREWEBVIEW2_MOVE_FOCUS_REASON* reason) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
};

// Slots 3 to 8.
struct ICoreWebView2AcceleratorKeyPressedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* keyEventKind) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* virtualKey) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* lParam) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PhysicalKeyStatus(COREWEBVIEW2_PHYSICAL_KEY_STATUS* physicalKeyStatus) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;
  // Handled is writable: the view reads it back through the object's handled() accessor.
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
};
