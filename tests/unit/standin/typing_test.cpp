#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event_args_interfaces.h"
#include "unit/standin/host.h"
#include "support/loopback_server.h"

// Typing into the view as a person does, on both page engines: keys from the system's input queue
// (SendInput, so the modifiers' state is the system's own), clicks as the window's messages, and
// each case read back from the page. The built-in engine has no form controls: its cases are the
// ones about links and the focus.

namespace {

// A text box, a button that counts its clicks and then runs onClick, and a link, at fixed places;
// the page keeps the key of every key down it sees.
std::string Page(const std::string& field, const std::string& onClick) {
  return "<html><head><meta charset=utf-8><title>Typing</title></head><body style=\"margin:0\">"
         "<input id=box value=\"" + field + "\" style=\"position:absolute;left:10px;top:10px;width:300px;"
         "height:30px;font-size:16px\">"
         "<button id=go onclick=\"clicks++; " + onClick +
         "\" style=\"position:absolute;left:10px;top:60px\">Go</button>"
         "<a id=next href=\"/next\" style=\"position:absolute;left:10px;top:110px\">next page</a>"
         "<script>var clicks = 0, keys = [];"  // (the built-in engine's script has no listeners)
         "if (typeof addEventListener == 'function') addEventListener('keydown', function (e) { keys.push(e.key); });"
         "</script></body></html>";
}
const POINT kFieldEnd{305, 25};  // inside the box, past its text

// One step of a case.
struct Act {
  enum Kind { kClickField, kKeys, kUnicode, kInputMethod, kClipboard, kMoveFocus } kind;
  std::vector<WORD> modifiers;  // held around the keys
  std::vector<WORD> keys;       // kKeys: pressed and released in turn
  std::wstring text;            // kUnicode, kInputMethod: typed; kClipboard: put there
  COREWEBVIEW2_MOVE_FOCUS_REASON reason;
};

constexpr auto kProgrammatic = COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC;

Act ClickField() { return Act{Act::kClickField, {}, {}, {}, kProgrammatic}; }
Act Keys(std::vector<WORD> keys, std::vector<WORD> modifiers = {}) {
  return Act{Act::kKeys, std::move(modifiers), std::move(keys), {}, kProgrammatic};
}
Act Repeat(WORD key, int times) { return Keys(std::vector<WORD>(times, key)); }
// ASCII text through the keys that type it on the keyboard's layout, Shift where it takes one.
std::vector<Act> Type(const std::wstring& text) {
  std::vector<Act> acts;
  for (wchar_t c : text) {
    const SHORT scan = VkKeyScanW(c);
    acts.push_back(Keys({static_cast<WORD>(scan & 0xFF)}, (scan & 0x100) ? std::vector<WORD>{VK_SHIFT}
                                                                         : std::vector<WORD>{}));
  }
  return acts;
}
Act Unicode(std::wstring text) { return Act{Act::kUnicode, {}, {}, std::move(text), kProgrammatic}; }
// The result of a composition, as an input method hands it to the window (WM_IME_CHAR, which the
// window leaves to DefWindowProc).
Act InputMethod(std::wstring text) { return Act{Act::kInputMethod, {}, {}, std::move(text), kProgrammatic}; }
Act Clipboard(std::wstring text) { return Act{Act::kClipboard, {}, {}, std::move(text), kProgrammatic}; }
Act MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) { return Act{Act::kMoveFocus, {}, {}, {}, reason}; }

std::vector<Act> Join(std::initializer_list<std::vector<Act>> parts) {
  std::vector<Act> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct TypingCase {
  const char* name;
  bool builtIn;               // applies to the built-in engine too
  std::string field;          // the text box's value as the page starts
  std::vector<Act> acts;
  std::wstring readBack;      // script run once the acts are done
  std::wstring expected;      // its JSON
  std::string clipboardAfter = {};  // when not empty: the Windows clipboard's text afterwards, UTF-8
  std::string onClick = {};        // the button's script after it counted, without double quotes
};

const wchar_t kValue[] = L"document.getElementById('box').value";
const wchar_t kFocusAndClicks[] = L"document.activeElement.id + ' ' + clicks";

std::vector<TypingCase> Cases() {
  return {
      {"AsciiWithCorrections", false, "",
       Join({{ClickField()}, Type(L"Hello, wrold"), {Repeat(VK_BACK, 4)}, Type(L"orld!"),
             {Keys({VK_HOME, VK_DELETE})}, Type(L"J"), {Keys({VK_END, VK_LEFT}, {}), Keys({VK_LEFT}, {VK_SHIFT})},
             Type(L"?")}),
       kValue, L"\"Jello, worl?!\""},
      {"ChineseText", false, "", {ClickField(), Unicode(L"\x4F60\x597D\xFF0C\x4E16\x754C")}, kValue,
       L"\"\x4F60\x597D\xFF0C\x4E16\x754C\""},
      {"InputMethodResult", false, "", {ClickField(), InputMethod(L"\x4E2D\x6587\x8F93\x5165")}, kValue,
       L"\"\x4E2D\x6587\x8F93\x5165\""},
      {"BackSpaceRightAfterAClick", false, "abcdef", {ClickField(), Repeat(VK_BACK, 3)}, kValue, L"\"abc\""},
      {"TabToTheButtonThenSpaceAndEnter", false, "", {ClickField(), Keys({VK_TAB, VK_SPACE, VK_RETURN})},
       kFocusAndClicks, L"\"go 2\""},
      {"ShiftTabBackToTheBox", false, "ab",
       // Focus that comes by the keyboard selects the box's text, as in a browser.
       Join({{ClickField(), Keys({VK_TAB}), Keys({VK_TAB}, {VK_SHIFT}), Keys({VK_END})}, Type(L"c")}), kValue,
       L"\"abc\""},
      {"CtrlAThenTyping", false, "old text", Join({{ClickField(), Keys({'A'}, {VK_CONTROL})}, Type(L"new")}),
       kValue, L"\"new\""},
      {"PasteFromTheClipboard", false, "",
       {Clipboard(L"\x7C98\x8D34 pasted"), ClickField(), Keys({'V'}, {VK_CONTROL})}, kValue,
       L"\"\x7C98\x8D34 pasted\""},
      {"CopyAndCutToTheClipboard", false, "copy me",
       {Clipboard(L"before"), ClickField(), Keys({'A'}, {VK_CONTROL}), Keys({'X'}, {VK_CONTROL})}, kValue, L"\"\"",
       "copy me"},
      {"ThePagesClipboardWriteText", false, "", {Clipboard(L"before"), ClickField(), Keys({VK_TAB, VK_SPACE})},
       kFocusAndClicks, L"\"go 1\"", "go 1", "navigator.clipboard.writeText('go ' + clicks)"},
      {"ThePagesClipboardWrite", false, "", {Clipboard(L"before"), ClickField(), Keys({VK_TAB, VK_SPACE})},
       kFocusAndClicks, L"\"go 1\"", "text go 1",
       "navigator.clipboard.write([new ClipboardItem("
       "{'text/plain': new Blob(['text go ' + clicks], {type: 'text/plain'})})])"},
      {"EnterOnTheLastControlFollowsTheLink", true, "",
       {MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS), Keys({VK_RETURN})}, L"document.title",
       L"\"Next\""},
      {"ShiftTabFromTheLastControl", false, "",
       {MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS), Keys({VK_TAB}, {VK_SHIFT}), Keys({VK_RETURN})},
       kFocusAndClicks, L"\"go 1\""},
  };
}

class TypingTest : public StandInTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<ScopedVariable>(L"WEBVIEW2_STANDIN_ENGINE", Wide(GetParam()).c_str());
    if (chromium() && GetEnvironmentVariableW(L"WEBVIEW2_STANDIN_DEVTOOLS", nullptr, 0) == 0)
      GTEST_SKIP() << "no Chromium service (WEBVIEW2_STANDIN_DEVTOOLS is not set)";
    StandInTest::SetUp();
    server_.Serve("/next", "<title>Next</title><p>next</p>");
    MakeView();
    window_ = FindWindowExW(parent_, nullptr, L"WebView2StandInView", nullptr);
    ASSERT_NE(window_, nullptr);
    SetForegroundWindow(parent_);
    PumpFor(50);
  }

  bool chromium() const { return std::string(GetParam()) == "chromium"; }
  static std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

  void Load(const std::string& field, const std::string& onClick = {}) {
    server_.Serve("/", Page(field, onClick));
    NavigateAndWait(server_.Uri("/"));
    PumpFor(chromium() ? 300 : 50);  // the first frame
  }

  void Do(const Act& act) {
    switch (act.kind) {
      case Act::kClickField:
        PostMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kFieldEnd.x, kFieldEnd.y));
        PostMessageW(window_, WM_LBUTTONUP, 0, MAKELPARAM(kFieldEnd.x, kFieldEnd.y));
        PumpUntil([this] { return GetFocus() == window_; }, 1000);
        break;
      case Act::kKeys: {
        std::vector<INPUT> inputs;
        auto add = [&inputs](WORD key, WCHAR unicode, DWORD flags) {
          INPUT input{};
          input.type = INPUT_KEYBOARD;
          input.ki.wVk = key;
          input.ki.wScan = unicode;
          input.ki.dwFlags = flags;
          inputs.push_back(input);
        };
        for (WORD modifier : act.modifiers) add(modifier, 0, 0);
        for (WORD key : act.keys) {
          add(key, 0, 0);
          add(key, 0, KEYEVENTF_KEYUP);
        }
        for (auto it = act.modifiers.rbegin(); it != act.modifiers.rend(); ++it) add(*it, 0, KEYEVENTF_KEYUP);
        Send(inputs);
        break;
      }
      case Act::kUnicode: {
        std::vector<INPUT> inputs;
        for (wchar_t c : act.text) {
          for (DWORD flags : {DWORD{KEYEVENTF_UNICODE}, DWORD{KEYEVENTF_UNICODE | KEYEVENTF_KEYUP}}) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = c;
            input.ki.dwFlags = flags;
            inputs.push_back(input);
          }
        }
        Send(inputs);
        break;
      }
      case Act::kInputMethod:
        for (wchar_t c : act.text) PostMessageW(window_, WM_IME_CHAR, c, 1);
        PumpFor(20);
        break;
      case Act::kClipboard:
        ASSERT_TRUE(OpenClipboard(parent_));
        EmptyClipboard();
        {
          const SIZE_T bytes = (act.text.size() + 1) * sizeof(wchar_t);
          HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, bytes);
          memcpy(GlobalLock(data), act.text.c_str(), bytes);
          GlobalUnlock(data);
          SetClipboardData(CF_UNICODETEXT, data);
        }
        CloseClipboard();
        break;
      case Act::kMoveFocus:
        ASSERT_EQ(controller_->MoveFocus(act.reason), S_OK);
        break;
    }
  }

  void Send(std::vector<INPUT>& inputs) {
    ASSERT_EQ(GetFocus(), window_) << "the keys would go elsewhere";
    ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
    PumpFor(20);
  }

  std::wstring Execute(const std::wstring& script) {
    TestHandler<ICoreWebView2ExecuteScriptCompletedHandler> handler(IidText::ICoreWebView2ExecuteScriptCompletedHandler);
    std::wstring json = L"(no answer)";
    handler.onInvoke = [&json](HRESULT, LPCWSTR result) { json = result ? result : L"(null)"; };
    EXPECT_EQ(view_->ExecuteScript(script.c_str(), &handler), S_OK);
    PumpUntil([&handler] { return handler.invoked > 0; });
    return json;
  }

  // The page takes its input in its own time: asks until the answer is the one expected (or the
  // time is up), then once more a little later, so that a late extra key shows too.
  std::wstring ReadBack(const std::wstring& script, const std::wstring& expected) {
    const ULONGLONG deadline = GetTickCount64() + 5000;
    while (Execute(script) != expected && GetTickCount64() < deadline) PumpFor(50);
    PumpFor(200);
    return Execute(script);
  }

  std::unique_ptr<ScopedVariable> engine_;
  // A connection silent for 3 s is dropped.
  LoopbackServer server_{{}, 3000};
  HWND window_ = nullptr;
  // The controller's focus events, as lines; the handlers outlive the controller (closed in TearDown).
  std::vector<std::string> focusEvents_;
  TestHandler<ICoreWebView2MoveFocusRequestedEventHandler> requested_{
      IidText::ICoreWebView2MoveFocusRequestedEventHandler};
  TestHandler<ICoreWebView2FocusChangedEventHandler> got_{IidText::ICoreWebView2FocusChangedEventHandler};
  TestHandler<ICoreWebView2FocusChangedEventHandler> lost_{IidText::ICoreWebView2FocusChangedEventHandler};
  TestHandler<ICoreWebView2AcceleratorKeyPressedEventHandler> accelerator_{
      IidText::ICoreWebView2AcceleratorKeyPressedEventHandler};
};

std::string ClipboardText(HWND owner) {
  std::string text;
  if (!OpenClipboard(owner)) return "(cannot open)";
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    text = Narrow(static_cast<const wchar_t*>(GlobalLock(data)));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

TEST_P(TypingTest, EveryCaseReadsBackFromThePage) {
  for (const TypingCase& typing : Cases()) {
    if (!chromium() && !typing.builtIn) continue;
    SCOPED_TRACE(typing.name);
    Load(typing.field, typing.onClick);
    for (const Act& act : typing.acts) Do(act);
    EXPECT_EQ(Narrow(ReadBack(typing.readBack, typing.expected)), Narrow(typing.expected));
    if (!typing.clipboardAfter.empty()) {
      PumpUntil([&] { return ClipboardText(parent_) == typing.clipboardAfter; }, 2000);
      EXPECT_EQ(ClipboardText(parent_), typing.clipboardAfter);
    }
  }
}

// Tab past the page's last control asks the host to move the focus, with the reason; unhandled,
// the focus goes to the host's next tab stop, or around the page when there is none. The focus
// events follow the window's focus.
TEST_P(TypingTest, TabPastTheEndsAsksTheHostToMoveTheFocus) {
  std::vector<std::string>& events = focusEvents_;
  BOOL handle = TRUE;
  requested_.onInvoke = [&](ICoreWebView2Controller*, ICoreWebView2MoveFocusRequestedEventArgs* args) {
    COREWEBVIEW2_MOVE_FOCUS_REASON reason = kProgrammatic;
    EXPECT_EQ(args->get_Reason(&reason), S_OK);
    EXPECT_EQ(args->put_Handled(handle), S_OK);
    events.push_back("requested " + std::to_string(reason));
  };
  EventRegistrationToken token{};
  ASSERT_EQ(controller_->add_MoveFocusRequested(&requested_, &token), S_OK);
  ASSERT_EQ(controller_->add_GotFocus(&got_, &token), S_OK);
  ASSERT_EQ(controller_->add_LostFocus(&lost_, &token), S_OK);
  got_.onInvoke = [&](ICoreWebView2Controller*, IUnknown*) { events.push_back("got"); };
  lost_.onInvoke = [&](ICoreWebView2Controller*, IUnknown*) { events.push_back("lost"); };
  Load("");
  auto expect = [&](const std::vector<std::string>& expected) {
    PumpUntil([&] { return events.size() >= expected.size(); }, 5000);
    PumpFor(100);
    EXPECT_EQ(events, expected);
    events.clear();
  };

  // Handled: the focus stays where the host put it.
  Do(MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS));
  Do(Keys({VK_TAB}));
  expect({"got", "requested 1"});
  Do(MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT));
  Do(Keys({VK_TAB}, {VK_SHIFT}));
  expect({"requested 2"});
  EXPECT_EQ(GetFocus(), window_);

  // Unhandled, with no other tab stop: around to the page's first control.
  handle = FALSE;
  Do(MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS));
  Do(Keys({VK_TAB}));
  expect({"requested 1"});
  if (chromium()) {
    EXPECT_EQ(Narrow(ReadBack(L"document.activeElement.id", L"\"box\"")), "\"box\"");
  } else {
    Do(Keys({VK_RETURN}));  // its first control is the button's onclick text
    EXPECT_EQ(Narrow(ReadBack(L"clicks", L"1")), "1");
  }

  // Unhandled, with a tab stop beside the view: the focus goes there.
  HWND button = CreateWindowExW(0, L"BUTTON", L"beside", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 400, 80, 24, parent_,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  Do(MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS));
  Do(Keys({VK_TAB}));
  expect({"requested 1", "lost"});
  EXPECT_EQ(GetFocus(), button);
  DestroyWindow(button);
}

// The host's accelerator handlers see Ctrl combinations, Escape and keys that type nothing before the
// page does, one event per press and release with the message's LPARAM; a key they handle never
// reaches the page.
TEST_P(TypingTest, AcceleratorKeysReachTheHostFirst) {
  std::vector<std::string> events;
  accelerator_.onInvoke = [&](ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
    COREWEBVIEW2_KEY_EVENT_KIND kind{};
    UINT key = 0;
    INT lParam = 0;
    COREWEBVIEW2_PHYSICAL_KEY_STATUS status{};
    ASSERT_EQ(args->get_KeyEventKind(&kind), S_OK);
    ASSERT_EQ(args->get_VirtualKey(&key), S_OK);
    ASSERT_EQ(args->get_KeyEventLParam(&lParam), S_OK);
    ASSERT_EQ(args->get_PhysicalKeyStatus(&status), S_OK);
    EXPECT_EQ(status.RepeatCount, 1u);
    EXPECT_EQ(status.ScanCode, static_cast<UINT32>((lParam >> 16) & 0xFF));
    EXPECT_EQ(status.IsKeyReleased, kind == COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP);
    EXPECT_EQ(status.WasKeyDown, kind == COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP);
    EXPECT_EQ(args->put_Handled(key == 'B' || key == VK_ESCAPE), S_OK);
    events.push_back(std::to_string(kind) + " " + std::to_string(key));
  };
  EventRegistrationToken token{};
  ASSERT_EQ(controller_->add_AcceleratorKeyPressed(&accelerator_, &token), S_OK);
  Load("");
  Do(ClickField());
  Do(Keys({'A'}));
  Do(Keys({'B'}, {VK_CONTROL}));
  Do(Keys({VK_ESCAPE}));
  Do(Keys({VK_F2}, {VK_SHIFT}));
  EXPECT_EQ(events, (std::vector<std::string>{"0 17", "0 66", "1 66", "1 17", "0 27", "1 27", "0 113", "1 113"}));
  if (chromium()) {
    const std::wstring expected = L"\"a Control Shift F2\"";
    EXPECT_EQ(Narrow(ReadBack(L"keys.join(' ')", expected)), Narrow(expected));
  }
}

// The page sees the view's keyboard focus: document.hasFocus(), and focus and blur on the focused
// element and the window, follow the child window's focus.
TEST_P(TypingTest, ThePageSeesTheViewsFocus) {
  if (!chromium()) GTEST_SKIP() << "the built-in engine's script has no focus";
  Load("");
  const wchar_t kSeen[] = L"document.hasFocus() + ' ' + seen.join(' ')";
  EXPECT_EQ(Narrow(ReadBack(L"String(document.hasFocus())", L"\"false\"")), "\"false\"");
  Execute(L"var seen = []; for (const type of ['focus', 'blur']) {"
          L"  addEventListener(type, (e) => seen.push((e.target === window ? 'window ' : 'box ') + type), true); }");
  Do(ClickField());
  std::wstring expected = L"\"true window focus box focus\"";
  EXPECT_EQ(Narrow(ReadBack(kSeen, expected)), Narrow(expected));
  HWND button = CreateWindowExW(0, L"BUTTON", L"beside", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 400, 80, 24, parent_,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  SetFocus(button);
  expected = L"\"false window focus box focus box blur window blur\"";
  EXPECT_EQ(Narrow(ReadBack(kSeen, expected)), Narrow(expected));
  SetFocus(window_);
  expected = L"\"true window focus box focus box blur window blur window focus box focus\"";
  EXPECT_EQ(Narrow(ReadBack(kSeen, expected)), Narrow(expected));
  DestroyWindow(button);
}

// The pointer shows what is under it, as far as the page's style tells: a hand over the link, an
// I-beam over the text box, the arrow elsewhere.
TEST_P(TypingTest, ThePointerFollowsWhatIsUnderIt) {
  if (!chromium()) GTEST_SKIP() << "the built-in engine keeps the arrow";
  Load("");
  // IDC_HAND, IDC_IBEAM, IDC_ARROW by number: the names are narrow strings in this build.
  struct Place {
    POINT at;
    WORD cursor;  // the system cursor's number
  };
  const Place places[] = {{{30, 118}, 32649}, {{100, 25}, 32513}, {{500, 300}, 32512}};
  for (const Place& place : places) {
    const HCURSOR expected = LoadCursorW(nullptr, MAKEINTRESOURCEW(place.cursor));
    PostMessageW(window_, WM_MOUSEMOVE, 0, MAKELPARAM(place.at.x, place.at.y));
    const bool shown = PumpUntil([&] {
      SendMessageW(window_, WM_SETCURSOR, reinterpret_cast<WPARAM>(window_), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
      return GetCursor() == expected;
    }, 5000);
    EXPECT_TRUE(shown) << "at " << place.at.x << "," << place.at.y;
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, TypingTest, ::testing::Values("builtin", "chromium"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
