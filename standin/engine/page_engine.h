#pragma once

// The seam between a view of the stand-in and whatever loads, runs and shows its pages. The view
// (standin/) owns the WebView2 side: navigation ids, the event order, handlers, tokens, the child
// window. An engine (standin/engine/) owns the page: fetching it, its document and title, its
// script, painting it and reacting to the mouse. Everything runs on the view's thread; an engine
// reports back through PageEngineHost only from that thread's message loop, never from inside a
// call the view made into it.

#include <windows.h>
#include <oaidl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// What the engine calls on the view.
class PageEngineHost {
 public:
  virtual ~PageEngineHost() = default;

  // The page asks to go somewhere: a link click, location.href, location.reload(). The view
  // raises NavigationStarting and then calls Load (or nothing, if cancelled). userInitiated is
  // true for a click.
  virtual void OnPageRequestsNavigation(const std::wstring& uri, bool userInitiated) = 0;

  // The response for the current Load has arrived (or the error page was made) and the document
  // is about to be built. The view raises SourceChanged, ContentLoading and HistoryChanged here.
  virtual void OnContentLoading(bool isErrorPage) = 0;

  // The document's title changed (from <title> while loading, or document.title from script).
  virtual void OnTitleChanged() = 0;

  // The current Load is over: inline scripts have run. webErrorStatus is a
  // COREWEBVIEW2_WEB_ERROR_STATUS value, 0 when success; httpStatus 0 when there was no answer.
  virtual void OnLoadFinished(bool success, int webErrorStatus, int httpStatus) = 0;

  // The host object published under name, or null; borrowed for the duration of the call.
  virtual IDispatch* FindHostObject(const std::wstring& name) = 0;

  // Tab (forward) or Shift+Tab went past the page's last (first) control: the focus leaves the
  // page, as the runtime's MoveFocusRequested says.
  virtual void OnPageLeavesFocus(bool forward) = 0;
};

// Where the page's own focus goes as the view takes the keyboard focus.
enum class PageFocus { kKeep, kFirst, kLast };

// Mouse and keyboard input in the view's child window, as the window received it.
struct PageInput {
  enum class Kind { kMouseDown, kMouseUp, kMouseMove, kWheel, kKeyDown, kKeyUp, kCharacter };
  enum class Button { kNone, kLeft, kMiddle, kRight };
  Kind kind = Kind::kMouseMove;
  POINT point{};          // client coordinates, for the mouse and the wheel
  Button button = Button::kNone;
  int wheelDelta = 0;     // in WHEEL_DELTA units, positive away from the user
  UINT virtualKey = 0;    // kKeyDown, kKeyUp
  UINT scanCode = 0;      // kKeyDown, kKeyUp: from the message's lParam
  bool extendedKey = false, repeat = false, systemKey = false;  // systemKey: WM_SYSKEYDOWN/UP
  std::wstring keyText;   // kKeyDown: what the press types (the WM_CHAR that follows it), if anything
  wchar_t character = 0;  // kCharacter: one UTF-16 unit, as WM_CHAR brings it
  bool shift = false, control = false, alt = false;

  static PageInput Mouse(Kind kind, POINT at, Button button = Button::kLeft) {
    PageInput input;
    input.kind = kind;
    input.point = at;
    input.button = button;
    return input;
  }
  static PageInput Click(POINT at) { return Mouse(Kind::kMouseUp, at); }
  static PageInput Wheel(int delta) {
    PageInput input;
    input.kind = Kind::kWheel;
    input.wheelDelta = delta;
    return input;
  }
};

// What the view needs from an engine.
class PageEngine {
 public:
  virtual ~PageEngine() = default;

  // Starts loading uri (an absolute http:// or https:// URI, or about:blank); a Load still in
  // progress is abandoned without reports. Reports come later through the host.
  virtual void Load(const std::wstring& uri) = 0;
  // Abandons a Load in progress without reports.
  virtual void Stop() = 0;

  // The current document's title; the URI when the document has none (as the runtime does).
  virtual std::wstring Title() const = 0;

  // Runs script in the current document. done later receives (S_OK, the result as JSON) or a
  // failure HRESULT with "null".
  virtual void ExecuteScript(const std::wstring& script,
                             std::function<void(HRESULT, const std::wstring& resultAsJson)> done) = 0;

  // Script that runs in every later document before its own; done later receives (S_OK, its id).
  virtual void AddDocumentScript(const std::wstring& script,
                                 std::function<void(HRESULT, const std::wstring& id)> done) = 0;
  // Later documents no longer run it; an unknown id is ignored, as the runtime does.
  virtual void RemoveDocumentScript(const std::wstring& id) = 0;

  // The view's child window, for painting and input; the engine may invalidate it at will.
  virtual void Attach(HWND window) = 0;
  // WM_PAINT of the child window: paints the page into the client rectangle.
  virtual void Paint(HDC dc, const RECT& client) = 0;
  // The child window's client area changed size (also to 0 x 0 while the host is minimised).
  virtual void OnResize(SIZE size) = 0;
  // Input in the child window; a click on a link asks the host to navigate. Every event reaches
  // the page once and in the order given, also while a load is under way.
  virtual void OnInput(const PageInput& input) = 0;
  // The child window took the keyboard focus (a click, the host's MoveFocus); focus says where the
  // page's own focus goes.
  virtual void Focus(PageFocus focus) = 0;
  // The child window gained or lost the keyboard focus: what the page sees of it follows.
  virtual void OnWindowFocus(bool /*focused*/) {}
  // The cursor for the point last reported by a mouse move; null for the window's own.
  virtual HCURSOR Cursor() const { return nullptr; }
};

struct PageEngineSettings {
  // The browser arguments in force (the options' AdditionalBrowserArguments followed by
  // WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS); --host-resolver-rules="MAP host 127.0.0.1:port"
  // among them maps host names.
  std::wstring browserArguments;
};

// The built-in engine: WinHTTP, a small HTML reader, GDI painting, JScript.
std::unique_ptr<PageEngine> CreateBuiltInEngine(PageEngineHost& host, const PageEngineSettings& settings);

// Chromium, driven over its DevTools protocol at endpoint ("127.0.0.1:port"): one target in a
// browser context of its own, its screencast painted in the child window. An endpoint that does
// not answer fails every load.
std::unique_ptr<PageEngine> CreateChromiumEngine(PageEngineHost& host, const PageEngineSettings& settings,
                                                 const std::wstring& endpoint);
