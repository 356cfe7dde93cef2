/*
 * Turns a child window's Win32 messages into PageInput values and hands them, with painting, size
 * and focus changes, to a ViewWindowOwner kept in the window's GWLP_USERDATA. CreateViewWindow
 * registers the class once and passes the owner as the creation parameter, which WM_NCCREATE
 * stores before any other message reads it. ForgetViewWindowOwner and WM_NCDESTROY clear it, and
 * from then on painting fills white and the other messages get no owner call. Each key message
 * goes first to the owner's KeyTakenByHost, and a press it takes also drops the characters already
 * queued for this window.
 */
#include "view_window.h"

#include <windowsx.h>

#include "base/this_module.h"

namespace {

constexpr wchar_t kClassName[] = L"WebView2StandInView";

ViewWindowOwner* OwnerOf(HWND window) {
  // Null before WM_NCCREATE stores the owner and after it is cleared, so each caller checks it.
  return reinterpret_cast<ViewWindowOwner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The high bit of GetKeyState is set while the key is down, as of the message being handled.
bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// Every input carries the Shift, Control and Alt state of its own message.
PageInput InputOf(PageInput::Kind kind) {
  PageInput input;
  input.kind = kind;
  input.shift = KeyDown(VK_SHIFT);
  input.control = KeyDown(VK_CONTROL);
  input.alt = KeyDown(VK_MENU);
  return input;
}

PageInput MouseInput(PageInput::Kind kind, PageInput::Button button, LPARAM lParam) {
  PageInput input = InputOf(kind);
  input.button = button;
  input.point = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  return input;
}

// A key message as the page takes it. The characters a press types are already queued as WM_CHAR
// (TranslateMessage posts them before the press is dispatched), and the page's key down wants
// them as its key.
PageInput KeyInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  PageInput input = InputOf(down ? PageInput::Kind::kKeyDown : PageInput::Kind::kKeyUp);
  input.virtualKey = static_cast<UINT>(wParam);
  // In a key message's LPARAM, bits 16 to 23 hold the scan code, bit 24 the extended flag and bit
  // 30 the previous state. An auto-repeated press has bit 30 set, so repeat is true for it, but
  // never for a release.
  input.scanCode = (lParam >> 16) & 0xFF;
  input.extendedKey = (lParam & (1 << 24)) != 0;
  input.repeat = down && (lParam & (1 << 30)) != 0;
  input.systemKey = message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
  MSG next;
  // (A character outside the BMP comes as two; its press keeps no key text.)
  if (down && PeekMessageW(&next, window, WM_CHAR, WM_CHAR, PM_NOREMOVE | PM_NOYIELD) &&
      !IS_HIGH_SURROGATE(next.wParam) && !IS_LOW_SURROGATE(next.wParam))
    input.keyText = static_cast<wchar_t>(next.wParam);
  return input;
}

// The mouse button a button message is about.
PageInput::Button ButtonOf(UINT message) {
  // Only the left and middle messages are named, so the right button's messages and any other
  // message give kRight.
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: return PageInput::Button::kLeft;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: return PageInput::Button::kMiddle;
    default: return PageInput::Button::kRight;
  }
}

LRESULT CALLBACK ViewWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    // lpCreateParams is the owner handed to CreateWindowExW, so WM_NCCREATE itself and every later
    // message can find it.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  ViewWindowOwner* owner = OwnerOf(window);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT client;
      GetClientRect(window, &client);
      if (owner) {
        owner->PaintWindow(dc, client);
      } else {
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // the page paints every pixel itself
    case WM_SIZE:
      if (owner) owner->ResizeWindow(SIZE{LOWORD(lParam), HIWORD(lParam)});
      return 0;
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
      SetFocus(window);
      SetCapture(window);  // the release comes here even off the window, as a page expects
      if (owner) owner->InputWindow(MouseInput(PageInput::Kind::kMouseDown, ButtonOf(message), lParam));
      return 0;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
      // Capture is released only when this window holds it, so a capture taken by another window
      // stays.
      if (GetCapture() == window) ReleaseCapture();
      if (owner) owner->InputWindow(MouseInput(PageInput::Kind::kMouseUp, ButtonOf(message), lParam));
      return 0;
    case WM_MOUSEMOVE: {
      // One button is reported. With several held, left wins over middle and middle over right.
      const PageInput::Button held = (wParam & MK_LBUTTON)   ? PageInput::Button::kLeft
                                     : (wParam & MK_MBUTTON) ? PageInput::Button::kMiddle
                                     : (wParam & MK_RBUTTON) ? PageInput::Button::kRight
                                                             : PageInput::Button::kNone;
      if (owner) owner->InputWindow(MouseInput(PageInput::Kind::kMouseMove, held, lParam));
      return 0;
    }
    case WM_MOUSEWHEEL: {
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};  // the wheel's point is on the screen
      ScreenToClient(window, &at);
      PageInput input = InputOf(PageInput::Kind::kWheel);
      input.point = at;
      // The signed wheel delta comes as it is, in multiples of WHEEL_DELTA (120) per notch.
      input.wheelDelta = GET_WHEEL_DELTA_WPARAM(wParam);
      if (owner) owner->InputWindow(input);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
      const PageInput key = KeyInput(window, message, wParam, lParam);
      if (owner && owner->KeyTakenByHost(key, lParam)) {
        // Nor what a press typed: those characters are queued already.
        MSG typed;
        // Removes every queued WM_CHAR to WM_DEADCHAR and WM_SYSCHAR to WM_SYSDEADCHAR message for
        // this window, so a taken press types nothing. A taken release skips the loop.
        while (key.kind == PageInput::Kind::kKeyDown &&
               (PeekMessageW(&typed, window, WM_CHAR, WM_DEADCHAR, PM_REMOVE | PM_NOYIELD) ||
                PeekMessageW(&typed, window, WM_SYSCHAR, WM_SYSDEADCHAR, PM_REMOVE | PM_NOYIELD))) {
        }
        return 0;
      }
      owner = OwnerOf(window);  // a handler may have ended the controller
      if (owner) owner->InputWindow(key);
      // Alt and F10 still reach the host's menu and system keys (Alt+F4), as from any child.
      if (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) break;
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;  // the page decides
    case WM_SETCURSOR:
      // Only the client area gets the page's cursor. A null answer, or any other hit-test code,
      // falls to DefWindowProcW and the class's arrow.
      if (LOWORD(lParam) == HTCLIENT && owner) {
        if (HCURSOR cursor = owner->WindowCursor()) {
          SetCursor(cursor);
          return TRUE;
        }
      }
      break;
    case WM_CHAR: {
      PageInput input = InputOf(PageInput::Kind::kCharacter);
      // A character outside the BMP arrives as two WM_CHAR messages, passed on one at a time.
      input.character = static_cast<wchar_t>(wParam);
      if (owner) owner->InputWindow(input);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (owner) owner->WindowFocusChanged(message == WM_SETFOCUS);
      return 0;
    case WM_NCDESTROY:
      // Cleared at the window's last message, so nothing that comes after destruction reaches the
      // owner.
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND CreateViewWindow(HWND parent, const RECT& bounds, ViewWindowOwner* owner) {
  // A function-local static, so the class is registered on the first call only. A failed
  // registration leaves atom 0, and the CreateWindowExW below then returns null.
  static const ATOM atom = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = ViewWindowProcedure;
    windowClass.hInstance = ThisModule();
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.lpszClassName = kClassName;
    return RegisterClassExW(&windowClass);
  }();
  (void)atom;
  // The owner goes as lpParam and comes back as lpCreateParams in WM_NCCREATE.
  return CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, bounds.left, bounds.top,
                         bounds.right - bounds.left, bounds.bottom - bounds.top, parent, nullptr, ThisModule(), owner);
}

void ForgetViewWindowOwner(HWND window) {
  // IsWindow skips a handle whose window is already gone.
  if (IsWindow(window)) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
}
