#include "controller.h"

#include "base/dispatcher.h"
#include "base/journal.h"
#include "event_args.h"

namespace {

const HRESULT kClosed = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);

}  // namespace

Controller::Controller() : ComObject({IidText::ICoreWebView2Controller}) {}

HRESULT Controller::Create(HWND parent, const PageEngineSettings& settings, Ref<Controller>* controller) {
  Ref<Controller> made = Ref<Controller>::Adopt(new Controller());
  // The view starts out filling its parent; the host places it with put_Bounds.
  GetClientRect(parent, &made->bounds_);
  made->window_ = CreateViewWindow(parent, made->bounds_, made.get());
  if (!made->window_) {
    const DWORD error = GetLastError();
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
  }
  made->view_ = MakeObject<View>(made->window_, settings);
  Controller* self = made.get();  // the view lets go of the handler at its end, in Close
  made->view_->SetPageLeavesFocusHandler([self](bool forward) { self->PageLeavesFocus(forward); });
  *controller = made;
  return S_OK;
}

Controller::~Controller() { Close(); }

HRESULT Controller::Enter(const char* method) {
  Journalf("ICoreWebView2Controller::%s", method);
  return closed_ ? kClosed : S_OK;
}

HRESULT Controller::get_IsVisible(BOOL* isVisible) {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  if (!isVisible) return E_POINTER;
  *isVisible = visible_;
  return S_OK;
}

HRESULT Controller::put_IsVisible(BOOL isVisible) {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  visible_ = isVisible != FALSE;
  ShowWindow(window_, visible_ ? SW_SHOWNA : SW_HIDE);
  return S_OK;
}

HRESULT Controller::get_Bounds(RECT* bounds) {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  if (!bounds) return E_POINTER;
  *bounds = bounds_;
  return S_OK;
}

HRESULT Controller::put_Bounds(RECT bounds) {
  Journalf("ICoreWebView2Controller::put_Bounds %ld,%ld,%ld,%ld", bounds.left, bounds.top, bounds.right, bounds.bottom);
  if (closed_) return kClosed;
  bounds_ = bounds;
  MoveWindow(window_, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
  return S_OK;
}

HRESULT Controller::get_ZoomFactor(double* zoomFactor) {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  if (!zoomFactor) return E_POINTER;
  *zoomFactor = zoomFactor_;
  return S_OK;
}

HRESULT Controller::put_ZoomFactor(double zoomFactor) {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  return SetZoom(zoomFactor);
}

HRESULT Controller::SetBoundsAndZoomFactor(RECT bounds, double zoomFactor) {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  if (!(zoomFactor > 0)) return E_INVALIDARG;
  put_Bounds(bounds);
  return SetZoom(zoomFactor);
}

// The factor changes at once; ZoomFactorChanged follows through the message loop.
HRESULT Controller::SetZoom(double zoomFactor) {
  if (!(zoomFactor > 0)) return E_INVALIDARG;
  if (zoomFactor == zoomFactor_) return S_OK;
  zoomFactor_ = zoomFactor;
  Ref<Controller> self(this);
  PostToThisThread([self] {
    if (!self->closed_)
      self->onZoomFactorChanged_.Raise(static_cast<ICoreWebView2Controller*>(self.get()),
                                     static_cast<IUnknown*>(nullptr));
  });
  return S_OK;
}

HRESULT Controller::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
  Journalf("ICoreWebView2Controller::MoveFocus %d", static_cast<int>(reason));
  if (closed_) return kClosed;
  if (reason < COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC || reason > COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS)
    return E_INVALIDARG;
  SetFocus(window_);
  // As the runtime: Next and Previous start at the page's first and last control.
  view_->Focus(reason == COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT       ? PageFocus::kFirst
               : reason == COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS ? PageFocus::kLast
                                                                   : PageFocus::kKeep);
  return S_OK;
}

// Tab went past the page's last control (Shift+Tab past its first). The host may take the focus
// and say so with Handled; otherwise it goes to the next tab stop of the host's window, or, when
// there is none, around to the other end of the page.
void Controller::PageLeavesFocus(bool forward) {
  const Ref<Controller> alive(this);  // a handler may let go of the last reference
  if (closed_) return;
  const COREWEBVIEW2_MOVE_FOCUS_REASON reason =
      forward ? COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT : COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS;
  Journalf("MoveFocusRequested %d", static_cast<int>(reason));
  Ref<MoveFocusRequestedArgs> args = MakeObject<MoveFocusRequestedArgs>(reason);
  onMoveFocusRequested_.Raise(static_cast<ICoreWebView2Controller*>(this), args.get());
  if (closed_ || args->handled() || GetFocus() != window_) return;
  HWND next = GetNextDlgTabItem(GetAncestor(window_, GA_ROOT), window_, forward ? FALSE : TRUE);
  if (next && next != window_ && IsWindowEnabled(next)) {
    SetFocus(next);
  } else {
    view_->Focus(forward ? PageFocus::kFirst : PageFocus::kLast);
  }
}

HRESULT Controller::get_ParentWindow(HWND* parentWindow) {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  if (!parentWindow) return E_POINTER;
  *parentWindow = GetParent(window_);
  return S_OK;
}

HRESULT Controller::put_ParentWindow(HWND parentWindow) {
  if (HRESULT entered = Enter(__func__); FAILED(entered)) return entered;
  if (!IsWindow(parentWindow)) return E_INVALIDARG;
  SetParent(window_, parentWindow);
  return S_OK;
}

// The child window moves with its parent by itself.
HRESULT Controller::NotifyParentWindowPositionChanged() { return Enter(__func__); }

HRESULT Controller::Close() {
  Journalf("ICoreWebView2Controller::Close");
  if (closed_) return S_OK;
  closed_ = true;
  ForgetViewWindowOwner(window_);
  if (view_) view_->End();
  if (IsWindow(window_)) DestroyWindow(window_);
  window_ = nullptr;
  STANDIN_CONTROLLER_EVENTS(STANDIN_EVENT_CLEAR)
  return S_OK;
}

HRESULT Controller::get_CoreWebView2(ICoreWebView2** coreWebView2) {
  Journalf("ICoreWebView2Controller::get_CoreWebView2");
  if (!coreWebView2) return E_POINTER;
  *coreWebView2 = nullptr;
  if (closed_) return kClosed;
  *coreWebView2 = view_.get();
  view_->AddRef();
  return S_OK;
}

#define STANDIN_CONTROLLER_EVENT_METHODS(Event, Handler, opaque) \
  STANDIN_EVENT_METHODS(Controller, closed_, Event, Handler, opaque)
STANDIN_CONTROLLER_EVENTS(STANDIN_CONTROLLER_EVENT_METHODS)
#undef STANDIN_CONTROLLER_EVENT_METHODS

void Controller::PaintWindow(HDC dc, const RECT& client) {
  if (view_) view_->Paint(dc, client);
}

void Controller::ResizeWindow(SIZE size) {
  if (view_) view_->Resize(size);
}

void Controller::InputWindow(const PageInput& input) {
  if (view_) view_->Input(input);
}

// The host's accelerator handlers see a key before the page does, and may keep it from the page
// with Handled. What counts as an accelerator is the runtime's rule: never Shift, always Escape,
// otherwise any key while Ctrl or Alt is held and any key that types no character. (A key that
// carries a character, VK_PACKET, or an input method's, VK_PROCESSKEY, types text.)
bool Controller::KeyTakenByHost(const PageInput& key, LPARAM lParam) {
  const UINT virtualKey = key.virtualKey;
  const bool accelerator =
      virtualKey == VK_ESCAPE ||
      (virtualKey != VK_SHIFT && virtualKey != VK_LSHIFT && virtualKey != VK_RSHIFT && virtualKey != VK_PACKET &&
       virtualKey != VK_PROCESSKEY && (key.control || key.alt || MapVirtualKeyW(virtualKey, MAPVK_VK_TO_CHAR) == 0));
  if (closed_ || !accelerator) return false;
  const Ref<Controller> alive(this);  // a handler may let go of the last reference
  const bool up = key.kind == PageInput::Kind::kKeyUp;
  const COREWEBVIEW2_KEY_EVENT_KIND kind =
      key.systemKey ? (up ? COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_UP : COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN)
                    : (up ? COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP : COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN);
  Ref<AcceleratorKeyPressedArgs> args = MakeObject<AcceleratorKeyPressedArgs>(kind, virtualKey, lParam);
  onAcceleratorKeyPressed_.Raise(static_cast<ICoreWebView2Controller*>(this), args.get());
  return args->handled() || closed_;
}

HCURSOR Controller::WindowCursor() { return view_ ? view_->Cursor() : nullptr; }

// Focus messages arrive inside SetFocus, which may be the host's own call: the events follow later.
void Controller::WindowFocusChanged(bool gotFocus) {
  if (view_) view_->WindowFocus(gotFocus);
  Ref<Controller> self(this);
  PostToThisThread([self, gotFocus] {
    if (self->closed_) return;
    auto& list = gotFocus ? self->onGotFocus_ : self->onLostFocus_;
    list.Raise(static_cast<ICoreWebView2Controller*>(self.get()), static_cast<IUnknown*>(nullptr));
  });
}
