/*
 * Implements the event-argument objects. Each constructor records the values the view supplies and
 * gives ComObject the interface id it answers. Getters copy those values out through Answer. The
 * writable Cancel and Handled flags are stored so that the code raising the event can read them
 * back through cancelled() or handled() after the handlers have returned. The accelerator
 * arguments also split a key message's LPARAM into its physical-key fields.
 */
#include "event_args.h"

namespace {

// A null out pointer answers E_POINTER. The static_cast converts bool to BOOL (true becomes 1) and
// passes enums and integers through to the out type.
template <class T, class Value>
HRESULT Answer(T* out, Value value) {
  if (!out) return E_POINTER;
  *out = static_cast<T>(value);
  return S_OK;
}

}  // namespace

NavigationStartingArgs::NavigationStartingArgs(std::wstring uri, bool userInitiated, std::uint64_t navigationId)
    : ComObject({IidText::ICoreWebView2NavigationStartingEventArgs}),
      uri_(std::move(uri)),
      userInitiated_(userInitiated),
      navigationId_(navigationId) {}

HRESULT NavigationStartingArgs::get_Uri(LPWSTR* uri) { return HandOutText(uri_, uri); }
HRESULT NavigationStartingArgs::get_IsUserInitiated(BOOL* value) { return Answer(value, userInitiated_); }
// The stand-in follows no redirects of its own: every navigation it starts is a first request.
HRESULT NavigationStartingArgs::get_IsRedirected(BOOL* value) { return Answer(value, FALSE); }
// Request headers are not offered: the out pointer is cleared and the call fails with E_NOTIMPL.
HRESULT NavigationStartingArgs::get_RequestHeaders(ICoreWebView2HttpRequestHeaders** headers) {
  if (!headers) return E_POINTER;
  *headers = nullptr;
  return E_NOTIMPL;
}
HRESULT NavigationStartingArgs::get_Cancel(BOOL* value) { return Answer(value, cancel_); }
HRESULT NavigationStartingArgs::put_Cancel(BOOL cancel) {
  // Any nonzero BOOL counts as a cancel. For example, put_Cancel(-1) stores true and get_Cancel
  // then answers 1. Later handlers see, and may overwrite, an earlier handler's choice.
  cancel_ = cancel != FALSE;
  return S_OK;
}
HRESULT NavigationStartingArgs::get_NavigationId(UINT64* value) { return Answer(value, navigationId_); }

ContentLoadingArgs::ContentLoadingArgs(bool isErrorPage, std::uint64_t navigationId)
    : ComObject({IidText::ICoreWebView2ContentLoadingEventArgs}),
      isErrorPage_(isErrorPage),
      navigationId_(navigationId) {}

HRESULT ContentLoadingArgs::get_IsErrorPage(BOOL* value) { return Answer(value, isErrorPage_); }
HRESULT ContentLoadingArgs::get_NavigationId(UINT64* value) { return Answer(value, navigationId_); }

SourceChangedArgs::SourceChangedArgs(bool isNewDocument)
    : ComObject({IidText::ICoreWebView2SourceChangedEventArgs}), isNewDocument_(isNewDocument) {}

HRESULT SourceChangedArgs::get_IsNewDocument(BOOL* value) { return Answer(value, isNewDocument_); }

NavigationCompletedArgs::NavigationCompletedArgs(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status,
                                                 std::uint64_t navigationId)
    : ComObject({IidText::ICoreWebView2NavigationCompletedEventArgs}),
      success_(success),
      status_(status),
      navigationId_(navigationId) {}

HRESULT NavigationCompletedArgs::get_IsSuccess(BOOL* value) { return Answer(value, success_); }
HRESULT NavigationCompletedArgs::get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* value) {
  return Answer(value, status_);
}
HRESULT NavigationCompletedArgs::get_NavigationId(UINT64* value) { return Answer(value, navigationId_); }

MoveFocusRequestedArgs::MoveFocusRequestedArgs(COREWEBVIEW2_MOVE_FOCUS_REASON reason)
    : ComObject({IidText::ICoreWebView2MoveFocusRequestedEventArgs}), reason_(reason) {}

HRESULT MoveFocusRequestedArgs::get_Reason(COREWEBVIEW2_MOVE_FOCUS_REASON* value) { return Answer(value, reason_); }
HRESULT MoveFocusRequestedArgs::get_Handled(BOOL* value) { return Answer(value, handled_); }
HRESULT MoveFocusRequestedArgs::put_Handled(BOOL handled) {
  // As with Cancel, the stored flag is normalised to true or false, and the last handler's value
  // wins.
  handled_ = handled != FALSE;
  return S_OK;
}

AcceleratorKeyPressedArgs::AcceleratorKeyPressedArgs(COREWEBVIEW2_KEY_EVENT_KIND kind, UINT virtualKey, LPARAM lParam)
    : ComObject({IidText::ICoreWebView2AcceleratorKeyPressedEventArgs}),
      kind_(kind),
      virtualKey_(virtualKey),
      lParam_(lParam) {}

HRESULT AcceleratorKeyPressedArgs::get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* value) { return Answer(value, kind_); }
HRESULT AcceleratorKeyPressedArgs::get_VirtualKey(UINT* value) { return Answer(value, virtualKey_); }
// On 64-bit builds LPARAM is wider than INT; the cast keeps its low 32 bits, which hold every
// field of a key message.
HRESULT AcceleratorKeyPressedArgs::get_KeyEventLParam(INT* value) { return Answer(value, static_cast<INT>(lParam_)); }
HRESULT AcceleratorKeyPressedArgs::get_PhysicalKeyStatus(COREWEBVIEW2_PHYSICAL_KEY_STATUS* value) {
  // Bits 0 to 15 give the repeat count, 16 to 23 the scan code, 24 the extended flag, 29 the menu
  // key, 30 the previous state and 31 the transition. For example, 0xC0380001 yields repeat 1,
  // scan code 0x38, extended 0, menu 0, was down 1 and released 1.
  const auto bits = static_cast<UINT32>(lParam_);
  const auto bit = [bits](int at) { return static_cast<BOOL>((bits >> at) & 1); };
  // The braces fill the fields in declaration order, which the header lays out in the same bit
  // order as the reads here.
  return Answer(value, COREWEBVIEW2_PHYSICAL_KEY_STATUS{bits & 0xFFFF, (bits >> 16) & 0xFF, bit(24), bit(29),
                                                        bit(30), bit(31)});
}
HRESULT AcceleratorKeyPressedArgs::get_Handled(BOOL* value) { return Answer(value, handled_); }
HRESULT AcceleratorKeyPressedArgs::put_Handled(BOOL handled) {
  handled_ = handled != FALSE;
  return S_OK;
}
