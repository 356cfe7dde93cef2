/*
 * Each test builds a view with MakeView and drives it through its exported interfaces, then pumps
 * the message loop until the fixture's log shows a completion, comparing the recorded lines with
 * the order built by Expected. The fixture's server serves two pages and is reached by URIs from
 * server_.Uri. The log_ state and the handlers (starting_, completed_ and the others) come from
 * StandInTest; tests reset or replace them between steps so that each check sees only the
 * navigation it started. Later tests close the view, or let go of it, from inside an event, and
 * then check that no more events arrive and that every handler reference is released.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event_args_interfaces.h"
#include "unit/standin/host.h"
#include "support/fakes/recording_fakes.h"
#include "support/loopback_server.h"

// Navigations of a view made through the exports, against pages served on loopback: the events in
// the runtime's order, for a page, a failure, a link click and a mapped host name.

namespace {

// The title is UTF-8 text outside ASCII, so the title event and Title() both check the conversion.
// The link to /second is the body's first content, which is what the click test aims at.
const char kFirstPage[] =
    "<html><head><title>\xE7\xAC\xAC\xE4\xB8\x80\xE9\xA1\xB5</title></head>"
    "<body><a href=\"/second\">SECOND SECOND SECOND SECOND</a><p>text</p></body></html>";
const char kSecondPage[] = "<html><head><title>Second</title></head><body><h1>Second</h1></body></html>";
const char kFirstTitle[] = "\xE7\xAC\xAC\xE4\xB8\x80\xE9\xA1\xB5";  // 第一页

// Builds the six lines a successful navigation leaves in log_, in order. For example,
// Expected(uri, "Second", true) begins "NavigationStarting <uri> user" and ends
// "NavigationCompleted success 0".
std::vector<std::string> Expected(const std::string& uri, const std::string& title, bool user = false) {
  return {"NavigationStarting " + uri + (user ? " user" : ""),
          "SourceChanged new",
          "ContentLoading",
          "HistoryChanged",
          "DocumentTitleChanged " + title,
          "NavigationCompleted success 0"};
}

class NavigationTest : public StandInTest {
 protected:
  // Runs the base setup first so the fixture exists, then serves both pages before any test
  // navigates.
  void SetUp() override {
    StandInTest::SetUp();
    server_.Serve("/", kFirstPage);
    server_.Serve("/second", kSecondPage);
  }
  // A connection silent for 3 s is dropped.
  LoopbackServer server_{{}, 3000};
};

TEST_F(NavigationTest, OnePageRaisesTheEventsInTheRuntimesOrder) {
  MakeView();
  ComPtr<ICoreWebView2_15> view15 = Query<ICoreWebView2_15>(view_.Get(), IidText::ICoreWebView2_15);
  ASSERT_TRUE(view15);
  TestHandler<ICoreWebView2FaviconChangedEventHandler> favicon(IidText::ICoreWebView2FaviconChangedEventHandler);
  EventRegistrationToken token{};
  ASSERT_EQ(view15->add_FaviconChanged(&favicon, &token), S_OK);

  const std::wstring uri = server_.Uri("/");
  {
    // While this scope lives, the call counts as inside, so any handler run synchronously would
    // set the invokedInsideCall flags checked later.
    InsideCall inside;
    ASSERT_EQ(view_->Navigate(uri.c_str()), S_OK);
  }
  EXPECT_TRUE(log_.lines.empty()) << "nothing arrives inside Navigate";
  // Events arrive only through the message loop, so the test pumps it until the completion is
  // logged.
  ASSERT_TRUE(PumpUntil([&] { return log_.completed; }));
  EXPECT_EQ(log_.lines, Expected(Narrow(uri), kFirstTitle));
  // The id must be above 0x100000000, so it takes more than 32 bits.
  EXPECT_GT(log_.lastNavigationId, 0x100000000ull);
  EXPECT_EQ(Title(), L"\u7b2c\u4e00\u9875");

  LPWSTR source = nullptr;
  ASSERT_EQ(view_->get_Source(&source), S_OK);
  EXPECT_EQ(TextOf(source), uri);
  // The page names no icon, so the expected URI is /favicon.ico at the page's origin. The icon has
  // its own 2000 ms wait.
  ASSERT_TRUE(PumpUntil([&] { return favicon.invoked > 0; }, 2000));
  LPWSTR faviconUri = nullptr;
  ASSERT_EQ(view15->get_FaviconUri(&faviconUri), S_OK);
  EXPECT_EQ(TextOf(faviconUri), server_.Uri("/favicon.ico"));

  // A second navigation has a later id and the same order.
  const UINT64 firstId = log_.lastNavigationId;
  // The log is cleared so the comparison below sees only the second navigation's lines.
  log_.lines.clear();
  NavigateAndWait(server_.Uri("/second"));
  EXPECT_EQ(log_.lines, Expected(Narrow(server_.Uri("/second")), "Second"));
  EXPECT_GT(log_.lastNavigationId, firstId);
  // Loops over the addresses of the three flags; none may be set, because no event may run inside
  // Navigate.
  for (auto* handler : {&starting_.invokedInsideCall, &completed_.invokedInsideCall, &titleChanged_.invokedInsideCall})
    EXPECT_FALSE(*handler);
  EXPECT_EQ(view15->remove_FaviconChanged(token), S_OK);
  // A count of zero after removal shows the view released its reference.
  EXPECT_EQ(favicon.references(), 0);
}

TEST_F(NavigationTest, AnUnreachableSiteCompletesWithAWebErrorStatus) {
  MakeView();
  // Nothing listens on this port, so the connection fails and the completion carries
  // CANNOT_CONNECT.
  const std::wstring uri = L"http://127.0.0.1:" + std::to_wstring(ClosedLoopbackPort()) + L"/";
  NavigateAndWait(uri);
  std::vector<std::string> withoutTitles;
  // rfind(prefix, 0) == 0 is a prefix test. Title lines are dropped because the error page may set
  // any title.
  for (const auto& line : log_.lines)
    if (line.rfind("DocumentTitleChanged", 0) != 0) withoutTitles.push_back(line);
  EXPECT_EQ(withoutTitles,
            (std::vector<std::string>{
                "NavigationStarting " + Narrow(uri), "SourceChanged new", "ContentLoading error page", "HistoryChanged",
                "NavigationCompleted failure " + std::to_string(COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT)}));
  EXPECT_FALSE(log_.lastSuccess);
}

TEST_F(NavigationTest, ALinkClickNavigatesWithTheFullSequence) {
  MakeView();
  NavigateAndWait(server_.Uri("/"));
  // Both are reset so PumpUntil waits for the click's navigation, not the finished first one.
  log_.lines.clear();
  log_.completed = false;

  // The link is the page's first line, at the top left of the child window.
  HWND child = GetWindow(parent_, GW_CHILD);
  ASSERT_NE(child, nullptr);
  UpdateWindow(child);
  // The messages are posted, not sent, so they reach the child window through the loop. The
  // coordinates are client coordinates.
  PostMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 14));
  PostMessageW(child, WM_LBUTTONUP, 0, MAKELPARAM(30, 14));
  ASSERT_TRUE(PumpUntil([&] { return log_.completed; }));
  // true expects " user" on NavigationStarting, since the click comes from the page.
  EXPECT_EQ(log_.lines, Expected(Narrow(server_.Uri("/second")), "Second", true));
}

TEST_F(NavigationTest, CancellingInNavigationStartingEndsTheNavigationUnfetched) {
  MakeView();
  // This replacement records only the id and cancels, so the log holds just the completion.
  starting_.onInvoke = [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
    args->get_NavigationId(&log_.lastNavigationId);
    args->put_Cancel(TRUE);
  };
  NavigateAndWait(server_.Uri("/"));
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"NavigationCompleted failure " +
                                                  std::to_string(COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED)}));
  // No request reached the server, which shows the cancel came before any fetch.
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(NavigationTest, TheNavigationKnobFailsEveryNavigation) {
  // The variable is set before MakeView so the view is created under it.
  ScopedVariable fail(L"WEBVIEW2_STANDIN_FAIL", L"navigation");
  MakeView();
  NavigateAndWait(server_.Uri("/"));
  EXPECT_FALSE(log_.lastSuccess);
  EXPECT_NE(log_.lastStatus, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN);
}

TEST_F(NavigationTest, HostNamesMapAsWithTheRuntimesSwitch) {
  // The quotes keep the MAP rule, which contains spaces, as one switch.
  const std::wstring rule =
      L"--host-resolver-rules=\"MAP cuixiao.test 127.0.0.1:" + std::to_wstring(server_.port()) + L"\"";
  for (const bool throughOptions : {false, true}) {
    SCOPED_TRACE(throughOptions ? "from the options" : "from WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS");
    // In the options pass the variable is removed (null), so the rule comes only from the options.
    ScopedVariable variable(L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", throughOptions ? nullptr : rule.c_str());
    // Only ICoreWebView2EnvironmentOptions: the later ones are optional.
    FakeOptions options(1);
    // The rule follows another switch, so it must be picked out of a longer argument string.
    options.texts = {{"get_AdditionalBrowserArguments", throughOptions ? L"--lang=zh-CN " + rule : L""},
                     {"get_Language", L""},
                     {"get_TargetCompatibleBrowserVersion", L"138.0.3351.48"}};
    environment_ = MakeEnvironment(&options);
    ASSERT_TRUE(environment_);
    // Zero references once MakeEnvironment returns: the environment keeps no hold on the options.
    EXPECT_EQ(options.references(), 0);
    controller_ = MakeController(environment_.Get());
    ASSERT_TRUE(controller_);
    // ReleaseAndGetAddressOf drops the view left by the previous pass before the new one is
    // stored.
    ASSERT_EQ(controller_->get_CoreWebView2(view_.ReleaseAndGetAddressOf()), S_OK);
    TestHandler<ICoreWebView2NavigationCompletedEventHandler> completed(
        IidText::ICoreWebView2NavigationCompletedEventHandler);
    BOOL success = FALSE;
    completed.onInvoke = [&](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
      args->get_IsSuccess(&success);
    };
    EventRegistrationToken token{};
    ASSERT_EQ(view_->add_NavigationCompleted(&completed, &token), S_OK);
    ASSERT_EQ(view_->Navigate(L"http://cuixiao.test/"), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return completed.invoked > 0; }));
    EXPECT_TRUE(success);
    EXPECT_EQ(Title(), L"\u7b2c\u4e00\u9875");
    ASSERT_FALSE(server_.Requests().empty());
    EXPECT_EQ(server_.Requests().back().host, "cuixiao.test");
    // Close releases the local handler, which is checked next. The pointers are then reset so the
    // next pass starts without a view or controller.
    controller_->Close();
    EXPECT_EQ(completed.references(), 0);
    view_.Reset();
    controller_.Reset();
  }
}

TEST_F(NavigationTest, BadInputGetsTheRuntimesAnswer) {
  MakeView();
  EXPECT_EQ(view_->Navigate(nullptr), E_INVALIDARG);
  // Each malformed string is rejected; Narrow labels the failure message with it.
  for (const wchar_t* malformed : {L"", L"not a uri", L"http://", L"http:// spaced.test/", L"://x"})
    EXPECT_EQ(view_->Navigate(malformed), E_INVALIDARG) << Narrow(malformed);
  EXPECT_EQ(view_->get_Source(nullptr), E_POINTER);
  EXPECT_EQ(view_->get_DocumentTitle(nullptr), E_POINTER);

  // Tokens are nonzero and increasing; remove_ knows only the tokens it gave, once.
  TestHandler<ICoreWebView2DocumentTitleChangedEventHandler> handler(
      IidText::ICoreWebView2DocumentTitleChangedEventHandler);
  EventRegistrationToken first{}, second{};
  ASSERT_EQ(view_->add_DocumentTitleChanged(&handler, &first), S_OK);
  ASSERT_EQ(view_->add_DocumentTitleChanged(&handler, &second), S_OK);
  EXPECT_NE(first.value, 0);
  EXPECT_GT(second.value, first.value);
  EXPECT_EQ(handler.references(), 2);
  EXPECT_EQ(view_->remove_DocumentTitleChanged(first), S_OK);
  // A token works for one removal only. The next line shows a token is also bound to the event it
  // was issued for.
  EXPECT_EQ(view_->remove_DocumentTitleChanged(first), E_INVALIDARG);
  EXPECT_EQ(view_->remove_NavigationCompleted(second), E_INVALIDARG) << "a token of another event";
  EXPECT_EQ(view_->remove_DocumentTitleChanged(EventRegistrationToken{12345}), E_INVALIDARG);
  EXPECT_EQ(handler.references(), 1);
  // A null handler is an invalid argument, while a null token pointer is E_POINTER.
  EXPECT_EQ(view_->add_DocumentTitleChanged(nullptr, &first), E_INVALIDARG);
  EXPECT_EQ(view_->add_DocumentTitleChanged(&handler, nullptr), E_POINTER);
  EXPECT_EQ(view_->remove_DocumentTitleChanged(second), S_OK);
  EXPECT_EQ(handler.references(), 0);

  // The later versions' events are kept by token alike, though the stand-in never raises them.
  ComPtr<ICoreWebView2_15> view15 = Query<ICoreWebView2_15>(view_.Get(), IidText::ICoreWebView2_15);
  ASSERT_TRUE(view15);
  CountedObject<IUnknown> quiet;
  // The object stands in for a handler that is never called; only its reference count is checked.
  auto* domContentLoaded = reinterpret_cast<ICoreWebView2DOMContentLoadedEventHandler*>(&quiet);
  EventRegistrationToken third{};
  ASSERT_EQ(view15->add_DOMContentLoaded(domContentLoaded, &third), S_OK);
  EXPECT_GT(third.value, second.value);
  EXPECT_EQ(quiet.references(), 1);
  EXPECT_EQ(view15->remove_DOMContentLoaded(third), S_OK);
  EXPECT_EQ(view15->remove_DOMContentLoaded(third), E_INVALIDARG);
  EXPECT_EQ(quiet.references(), 0);
}

TEST_F(NavigationTest, CloseEndsTheViewAndLetsGoOfEveryHandler) {
  MakeView();
  NavigateAndWait(server_.Uri("/"));
  // After Close, each of the six fixture handlers must have no references left.
  ASSERT_EQ(controller_->Close(), S_OK);
  for (LONG references : {starting_.references(), sourceChanged_.references(), contentLoading_.references(),
                          historyChanged_.references(), titleChanged_.references(), completed_.references()})
    EXPECT_EQ(references, 0);
  // Every call on the view or controller after Close answers with this value.
  const HRESULT ended = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  EXPECT_EQ(view_->Navigate(server_.Uri("/").c_str()), ended);
  LPWSTR title = nullptr;
  EXPECT_EQ(view_->get_DocumentTitle(&title), ended);
  ComPtr<ICoreWebView2> again;
  EXPECT_EQ(controller_->get_CoreWebView2(again.ReleaseAndGetAddressOf()), ended);
  // Pumping gives any queued event the chance to run; the count stays at the single completion
  // from before Close.
  PumpFor(100);
  EXPECT_EQ(log_.completions, 1) << "nothing more after Close";
}

TEST_F(NavigationTest, CloseFromInsideAnEventEndsTheNavigationQuietly) {
  MakeView();
  bool closed = false;
  // Closing from ContentLoading ends the navigation before it completes, so no completion is
  // logged and the completion handler is released.
  contentLoading_.onInvoke = [&](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
    EXPECT_EQ(controller_->Close(), S_OK);
    closed = true;
  };
  ASSERT_EQ(view_->Navigate(server_.Uri("/").c_str()), S_OK);
  ASSERT_TRUE(PumpUntil([&] { return closed; }));
  // The extra 300 ms gives late events time to show up.
  PumpFor(300);
  EXPECT_EQ(log_.completions, 0);
  EXPECT_EQ(completed_.references(), 0);
  EXPECT_EQ(view_->Reload(), HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
}

TEST_F(NavigationTest, LettingGoOfEverythingInsideAnEventClosesTheView) {
  MakeView();
  HWND child = GetWindow(parent_, GW_CHILD);
  ASSERT_NE(child, nullptr);
  bool released = false;
  // Dropping all three references from inside TitleChanged leaves the view with no owner, and the
  // following checks expect it to close with no completion.
  titleChanged_.onInvoke = [&](ICoreWebView2*, IUnknown*) {
    view_.Reset();
    controller_.Reset();
    environment_.Reset();
    released = true;
  };
  ASSERT_EQ(view_->Navigate(server_.Uri("/").c_str()), S_OK);
  ASSERT_TRUE(PumpUntil([&] { return released; }));
  PumpFor(300);
  EXPECT_FALSE(IsWindow(child)) << "the last reference to the controller closes it";
  EXPECT_EQ(log_.completions, 0);
  EXPECT_EQ(titleChanged_.references(), 0);
  EXPECT_EQ(completed_.references(), 0);
}

TEST_F(NavigationTest, TheJournalHasALinePerCallAndPerEvent) {
  MakeView();
  NavigateAndWait(server_.Uri("/"));
  // Each journal line is "<microseconds> <thread id> <text>".
  const std::vector<std::string> lines = JournalLines();
  bool created = false, navigated = false, raised = false;
  for (const std::string& line : lines) {
    // <microseconds> <thread id> <text>
    const size_t first = line.find(' ');
    const size_t second = line.find(' ', first + 1);
    ASSERT_NE(second, std::string::npos) << line;
    // The first non-digit must be the first space, so the first field consists only of digits.
    EXPECT_EQ(line.find_first_not_of("0123456789"), first) << line;
    const std::string text = line.substr(second + 1);
    created |= text.rfind("CreateCoreWebView2EnvironmentWithOptions", 0) == 0;
    navigated |= text.rfind("ICoreWebView2::Navigate " + Narrow(server_.Uri("/")), 0) == 0;
    raised |= text.rfind("event NavigationCompleted", 0) == 0;
  }
  EXPECT_TRUE(created);
  EXPECT_TRUE(navigated);
  EXPECT_TRUE(raised);
}

}  // namespace
