// The browser coming up, driven through the real handler objects against recording fakes: the
// environment, the controller, the page's events, the caption and the size-changed handler.

#include "browser/page_events.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "browser/caption.h"
#include "browser/globals.h"
#include "com/heap.h"
#include "support/process_heap.h"
#include "support/task_allocator_spy.h"
#include "support/fakes/recording_fakes.h"

namespace {

// The client size every test starts from; put_Bounds at bring-up is expected to carry exactly
// these numbers, with the origin at 0,0.
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;

// Reads at most 255 characters of the caption; wchar_t and char16_t are both 16-bit UTF-16 units
// on Windows, so the buffer converts straight to a u16string for comparison.
std::u16string Caption(HWND window) {
  wchar_t caption[256] = L"";
  GetWindowTextW(window, caption, 256);
  return reinterpret_cast<const char16_t*>(caption);
}

// Keeps only the method names of a fake's recorded calls, in call order, so a test can compare
// whole sequences.
std::vector<std::string> Methods(const Recorder& fake) {
  std::vector<std::string> methods;
  for (const RecordedCall& call : fake.calls) methods.push_back(call.method);
  return methods;
}

// The handlers receive their object as a ULONG_PTR argument, so a test passes the interface
// pointer as that integer.
ULONG_PTR Value(IUnknown* object) { return reinterpret_cast<ULONG_PTR>(object); }

class PageEventsTest : public testing::Test {
 protected:
  // One window for the suite: a window's first creation warms up caches that a heap count sees.
  static void SetUpTestSuite() {
    // STATIC is a system window class, so a real frame and caption exist without registering a
    // class of the suite's own.
    window_ = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                              nullptr);
  }
  static void TearDownTestSuite() { DestroyWindow(window_); }

  // Hide, restore, hide undoes a minimised state left by an earlier test (the resize test
  // minimises), so the size set below is the normal window's size.
  void SetUp() override {
    ASSERT_NE(window_, nullptr);
    ShowWindow(window_, SW_HIDE);
    ShowWindow(window_, SW_RESTORE);
    ShowWindow(window_, SW_HIDE);
    RECT frame{0, 0, kClientWidth, kClientHeight};
    // Grows the 640 by 480 rectangle by the frame and caption of WS_OVERLAPPEDWINDOW, so after
    // SetWindowPos the client area is exactly kClientWidth by kClientHeight.
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // The caption each test starts from; the test without an environment expects exactly this text
    // to survive.
    SetWindowTextW(window_, L"翠鸮交流群-cuixiao.club");
    g_mainWindow = window_;
    // The globals are set up per test, so every test starts with empty holders that TearDown
    // releases again.
    InitGlobals();
    // get_CoreWebView2 on the fake controller answers with the fake view, which is how bring-up
    // reaches view_.
    controller_.answers.object = static_cast<ICoreWebView2*>(&view_);
    heap_.emplace();  // the window's own work above is not ours to count
  }
  void TearDown() override {
    // Releases whatever the globals still hold, which the fakes' reference counts and heap_ are
    // checked against.
    DestroyGlobals();
    g_mainWindow = nullptr;
  }

  // Each fake implements several interfaces; the cast picks the pointer the code under test
  // receives and stores, so identity comparisons match.
  IUnknown* Environment() { return static_cast<ICoreWebView2Environment4*>(&environment_); }
  IUnknown* Controller() { return static_cast<ICoreWebView2Controller*>(&controller_); }
  IUnknown* View() { return static_cast<ICoreWebView2*>(&view_); }

  // The environment arrives and its controller request completes, as WebView2 would do it.
  void BringUpBrowser() {
    environment_.answers.text = L"138.0.3351.48";
    // The environment handler starts the controller request; Complete then runs the stored
    // completion handler as if the request had finished.
    ASSERT_EQ(OnEnvironmentCreated(0, S_OK, Value(Environment())), S_OK);
    ASSERT_EQ(environment_.Complete("CreateCoreWebView2Controller", S_OK, Controller()), S_OK);
  }

  // Declared first, so destroyed after the fakes and after everything they held has been let go.
  std::optional<HeapBalance> heap_;  // checked last, once the fakes have dropped every handler
  TaskAllocatorSpy spy_;
  FakeEnvironment environment_;
  FakeController controller_;
  FakeWebView view_;
  FakeNavigationCompletedArgs args_;
  static inline HWND window_ = nullptr;
};

TEST_F(PageEventsTest, TheEnvironmentAsksForTheControllerOnTheWindowThenShowsTheVersion) {
  environment_.answers.text = L"138.0.3351.48";
  // Even with E_FAIL as the result, a non-null environment is used: the request and the version
  // read both happen.
  EXPECT_EQ(OnEnvironmentCreated(0, E_FAIL, Value(Environment())), S_OK);
  EXPECT_EQ(Methods(environment_),
            (std::vector<std::string>{"CreateCoreWebView2Controller", "get_BrowserVersionString"}));
  // The first number recorded for the controller request is the parent window handle.
  EXPECT_EQ(environment_.calls[0].numbers[0], reinterpret_cast<std::intptr_t>(window_));
  EXPECT_EQ(Caption(window_), u"翠鸮交流群(cuixiao.club)_138.0.3351.48");
  // After the handler returns, no reference to the environment is kept.
  EXPECT_EQ(environment_.references(), 0) << "the routine's wrappers released the environment";
  // The version string the environment handed out was freed through the task allocator.
  EXPECT_EQ(spy_.liveBlocks(), 0);
}

TEST_F(PageEventsTest, WithoutEnvironmentNothingIsCalledAndTheCaptionStays) {
  // With a null environment pointer nothing is called on any fake.
  EXPECT_EQ(OnEnvironmentCreated(0, static_cast<ULONG_PTR>(E_FAIL), 0), S_OK);
  EXPECT_EQ(Caption(window_), u"翠鸮交流群-cuixiao.club");
}

TEST_F(PageEventsTest, TheControllerIsFittedSubscribedAndNavigatedInThisOrder) {
  BringUpBrowser();
  EXPECT_EQ(Methods(controller_), (std::vector<std::string>{"get_CoreWebView2", "put_Bounds"}));
  // The browser fills the whole client area: left 0, top 0, right 640, bottom 480.
  EXPECT_EQ(controller_.calls[1].numbers, (std::vector<std::int64_t>{0, 0, kClientWidth, kClientHeight}));
  // Both event subscriptions are registered before Navigate, in this order.
  EXPECT_EQ(Methods(view_),
            (std::vector<std::string>{"add_NavigationCompleted", "add_DocumentTitleChanged", "Navigate"}));
  EXPECT_EQ(view_.calls[2].texts[0], std::wstring(L"http://cuixiao.club/"));
  EXPECT_EQ(g_controller->Get(), Controller());
  EXPECT_EQ(g_webView->Get(), View());
  EXPECT_EQ(g_scriptHost->Get(), nullptr) << "made at the first completed navigation";
}

// With a null controller the globals stay empty, and a later resize has nothing to call.
TEST_F(PageEventsTest, WithoutControllerTheGlobalsStayEmptyAndResizingDoesNothing) {
  EXPECT_EQ(OnControllerCreated(0, static_cast<ULONG_PTR>(E_FAIL), 0), S_OK);
  EXPECT_EQ(g_controller->Get(), nullptr);
  EXPECT_EQ(g_webView->Get(), nullptr);
  OnMainWindowSizeChanged(window_);
  EXPECT_TRUE(controller_.calls.empty());
}

TEST_F(PageEventsTest, EveryTitleChangeRewritesTheWholeCaption) {
  BringUpBrowser();
  struct Case {
    const wchar_t* title;
    const char16_t* caption;
  } const cases[] = {
      {L"翠鸮交流群 - 首页", u"翠鸮交流群(cuixiao.club)_翠鸮交流群 - 首页"},
      {L"", u"翠鸮交流群(cuixiao.club)_"},
      {L"Thai \u0E01, Arabic \u0627", u"翠鸮交流群(cuixiao.club)_Thai ?, Arabic ?"},  // outside code page 936
      {L"第二页", u"翠鸮交流群(cuixiao.club)_第二页"},
  };
  // Each case sets the title the view reports and raises the event; the third shows the caption
  // passing through a narrow code page, where characters it lacks come back as question marks.
  for (const Case& c : cases) {
    view_.answers.text = c.title;
    EXPECT_EQ(view_.Raise("DocumentTitleChanged", View(), static_cast<IUnknown*>(nullptr)), S_OK);
    EXPECT_EQ(Caption(window_), c.caption);
  }
  EXPECT_EQ(spy_.liveBlocks(), 0) << "every title was freed";
}

TEST_F(PageEventsTest, EveryCompletedNavigationPublishesTheSameObjectAndSubscribesFavicons) {
  BringUpBrowser();
  // Three navigations complete; the script object is made once and published again each time.
  for (int navigation = 0; navigation < 3; ++navigation) {
    EXPECT_EQ(view_.Raise("NavigationCompleted", View(), static_cast<ICoreWebView2NavigationCompletedEventArgs*>(&args_)),
              S_OK);
  }
  std::vector<const void*> published;
  int favicons = 0;
  for (const RecordedCall& call : view_.calls) {
    if (call.method == "AddHostObjectToScript") {
      EXPECT_EQ(call.texts[0], std::wstring(L"TestHost"));
      EXPECT_EQ(call.numbers[0], VT_UNKNOWN);
      published.push_back(call.pointers.at(0));
    }
    if (call.method == "add_FaviconChanged") ++favicons;
  }
  ASSERT_NE(g_scriptHost->Get(), nullptr);
  // The same pointer is published three times, so the object is not remade per navigation.
  EXPECT_EQ(published, (std::vector<const void*>(3, g_scriptHost->Get())));
  EXPECT_EQ(favicons, 3);
  // A favicon subscription is added per completed navigation, so three handlers accumulate after
  // three navigations.
  EXPECT_EQ(view_.HandlersOf("FaviconChanged").size(), 3u);
  // The event arguments are not kept once the handler returns.
  EXPECT_EQ(args_.references(), 0);

  // A favicon change only touches its sender.
  EXPECT_EQ(view_.Raise("FaviconChanged", View(), static_cast<IUnknown*>(nullptr)), S_OK);
  // Raising FaviconChanged adds no lasting reference to the view.
  EXPECT_EQ(view_.references(), 1) << "g_webView's own";
}

TEST_F(PageEventsTest, AScriptObjectThatCannotBeMadeIsTriedAgainAtTheNextNavigation) {
  BringUpBrowser();
  auto* args = static_cast<ICoreWebView2NavigationCompletedEventArgs*>(&args_);
  {
    ProcessHeap::ScopedFailures noMemory(1);  // the object's routine table
    EXPECT_EQ(view_.Raise("NavigationCompleted", View(), args), S_OK);
  }
  // The failed allocation leaves the holder empty rather than half made.
  EXPECT_EQ(g_scriptHost->Get(), nullptr);
  EXPECT_EQ(view_.Raise("NavigationCompleted", View(), args), S_OK);
  ASSERT_NE(g_scriptHost->Get(), nullptr);

  std::vector<VARTYPE> published;
  for (const RecordedCall& call : view_.calls) {
    if (call.method == "AddHostObjectToScript") published.push_back(static_cast<VARTYPE>(call.numbers[0]));
  }
  // The failed attempt still called AddHostObjectToScript, with an empty VARIANT; the retry
  // published the object.
  EXPECT_EQ(published, (std::vector<VARTYPE>{VT_EMPTY, VT_UNKNOWN}));
  EXPECT_EQ(view_.HandlersOf("FaviconChanged").size(), 2u) << "publishing failed, the subscription did not";
}

TEST_F(PageEventsTest, TheBrowserFollowsTheClientAreaAndGetsNothingWhileMinimised) {
  // Before bring-up a resize must neither fail nor reach the controller.
  OnMainWindowSizeChanged(window_);  // before the controller exists
  BringUpBrowser();
  // Clears the bring-up calls, so only the two resizes below are counted.
  controller_.calls.clear();

  // 500 by 400 is the outer size, so the expected bounds come from the real client rectangle read
  // afterwards.
  SetWindowPos(window_, nullptr, 0, 0, 500, 400, SWP_NOZORDER | SWP_NOACTIVATE);
  OnMainWindowSizeChanged(window_);
  RECT client{};
  GetClientRect(window_, &client);
  // Minimised, the window's bounds go to the controller as an empty rectangle.
  ShowWindow(window_, SW_SHOWMINNOACTIVE);
  OnMainWindowSizeChanged(window_);

  ASSERT_EQ(controller_.calls.size(), 2u);
  EXPECT_EQ(controller_.calls[0].numbers, (std::vector<std::int64_t>{0, 0, client.right, client.bottom}));
  EXPECT_EQ(controller_.calls[1].numbers, (std::vector<std::int64_t>{0, 0, 0, 0}));
}

TEST_F(PageEventsTest, ShutdownLetsGoOfTheControllerAndTheView) {
  BringUpBrowser();
  ASSERT_EQ(view_.Raise("NavigationCompleted", View(), static_cast<ICoreWebView2NavigationCompletedEventArgs*>(&args_)),
            S_OK);
  // After bring-up and a navigation, the only reference left is the one the global holds.
  EXPECT_EQ(controller_.references(), 1) << "g_controller's own";
  EXPECT_EQ(view_.references(), 1) << "g_webView's own";
  // DestroyGlobals alone drops those references, so shutdown needs no other call.
  DestroyGlobals();
  EXPECT_EQ(controller_.references(), 0);
  EXPECT_EQ(view_.references(), 0);
}

// OLE's uninitialisation pumps messages, so WebView2 may still complete or raise after the
// globals are gone: nothing is called and nothing is kept.
TEST_F(PageEventsTest, CallsThatArriveAfterShutdownDoNothing) {
  BringUpBrowser();
  // A second environment creation leaves a controller request pending that completes only after
  // shutdown.
  ASSERT_EQ(OnEnvironmentCreated(0, S_OK, Value(Environment())), S_OK);  // a controller request still waits
  DestroyGlobals();
  controller_.calls.clear();
  view_.calls.clear();
  environment_.calls.clear();

  // Taken after shutdown, so any late write to the caption would show.
  const std::u16string caption = Caption(window_);
  auto* args = static_cast<ICoreWebView2NavigationCompletedEventArgs*>(&args_);
  view_.answers.text = L"late title";
  EXPECT_EQ(view_.Raise("DocumentTitleChanged", View(), static_cast<IUnknown*>(nullptr)), S_OK);
  EXPECT_EQ(view_.Raise("NavigationCompleted", View(), args), S_OK);
  // Completing the pending request after shutdown must not restart the browser.
  EXPECT_EQ(environment_.Complete("CreateCoreWebView2Controller", S_OK, Controller()), S_OK);
  EXPECT_EQ(OnEnvironmentCreated(0, S_OK, Value(Environment())), S_OK);

  EXPECT_TRUE(controller_.calls.empty());
  EXPECT_TRUE(view_.calls.empty());
  EXPECT_TRUE(environment_.calls.empty());
  EXPECT_EQ(Caption(window_), caption);
  EXPECT_EQ(controller_.references(), 0);
  EXPECT_EQ(view_.references(), 0);
  EXPECT_EQ(args_.references(), 0);
}

// CaptionWith returns the caption as narrow code-page bytes, which is what the expected byte
// strings encode.
TEST(Caption, PrefixAndTextAsTheCaptionReads) {
  EXPECT_EQ(CaptionWith("138.0.3351.48"), "\xb4\xe4\xfb\x5e\xbd\xbb\xc1\xf7\xc8\xba(cuixiao.club)_138.0.3351.48");
  // A null text and an empty text give the same caption, ending in the underscore.
  EXPECT_EQ(CaptionWith(""), CaptionWith(nullptr));
  EXPECT_EQ(CaptionWith(nullptr), "\xb4\xe4\xfb\x5e\xbd\xbb\xc1\xf7\xc8\xba(cuixiao.club)_");
}

}  // namespace
