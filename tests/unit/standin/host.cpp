/*
 * Implements the fixture support for the loader tests: UTF-8 conversion for assertion messages,
 * and taking ownership of strings handed out with CoTaskMemAlloc. It also sets up COM and a parent
 * window, tears them down, and builds environment, controller and view through the exports. Each
 * Make step starts its call inside InsideCall, pumps until the completion fires and then until the
 * handler's references are gone, so nothing is left pending. MakeView subscribes the fixture's
 * handlers to six view events and writes readable lines into log_. NavigateAndWait waits on
 * log_.completed.
 */
#include "unit/standin/host.h"

#include "event_args_interfaces.h"

// Read by every TestHandler. InsideCall sets it for the length of a test's own call, so any
// invocation during that call is noted.
bool g_insideStandInCall = false;

std::string Narrow(const std::wstring& text) {
  // Returns early because a zero-length input makes WideCharToMultiByte fail rather than answer 0.
  // The first call below only sizes the buffer; the second fills it.
  if (text.empty()) return {};
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(length, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &narrow[0], length, nullptr, nullptr);
  return narrow;
}

std::wstring TextOf(LPWSTR handedOut) {
  // Null gives "(null)" so messages still print. Otherwise the text is copied and the block freed,
  // so the caller must not use the pointer again.
  if (!handedOut) return L"(null)";
  std::wstring text(handedOut);
  CoTaskMemFree(handedOut);
  return text;
}

void StandInTest::SetUp() {
  ASSERT_NE(TheLoader().module, nullptr);
  // CoUninitialize in TearDown is called only to balance a successful initialization; S_FALSE also
  // counts as success here.
  comReady_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  // A visible STATIC window with WS_CLIPCHILDREN serves as parent for the controller windows.
  parent_ = CreateWindowExW(0, L"STATIC", L"stand-in host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                            640, 480, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(parent_, nullptr);
}

void StandInTest::TearDown() {
  // Closing first lets the controller's window and handlers go while parent_ still exists. The
  // pointers are then released view first, environment last.
  if (controller_) controller_->Close();
  view_.Reset();
  controller_.Reset();
  environment_.Reset();
  // Lets releases that the loader posts through the loop run before the parent window and COM go
  // away.
  PumpFor(50);
  if (parent_) DestroyWindow(parent_);
  if (comReady_) CoUninitialize();
}

// EXPECT failures record the problem without returning early, so the caller checks the answered
// pointer, which stays null if no completion arrives.
ComPtr<ICoreWebView2Environment> StandInTest::MakeEnvironment(ICoreWebView2EnvironmentOptions* options) {
  TestHandler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> handler(
      IidText::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler);
  ComPtr<ICoreWebView2Environment> environment;
  HRESULT result = E_UNEXPECTED;
  handler.onInvoke = [&](HRESULT error, ICoreWebView2Environment* made) {
    result = error;
    environment = made;
  };
  {
    InsideCall inside;
    EXPECT_EQ(TheLoader().createWithOptions(nullptr, nullptr, options, &handler), S_OK);
  }
  EXPECT_TRUE(PumpUntil([&] { return handler.invoked > 0; }));
  EXPECT_EQ(result, S_OK);
  // The handler lives in this frame and is destroyed on return, so the loader must have let it go
  // first.
  PumpUntil([&] { return handler.references() == 0; }, 1000);
  return environment;
}

ComPtr<ICoreWebView2Controller> StandInTest::MakeController(ICoreWebView2Environment* environment) {
  TestHandler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> handler(
      IidText::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler);
  ComPtr<ICoreWebView2Controller> controller;
  handler.onInvoke = [&](HRESULT error, ICoreWebView2Controller* made) {
    EXPECT_EQ(error, S_OK);
    controller = made;
  };
  {
    InsideCall inside;
    EXPECT_EQ(environment->CreateCoreWebView2Controller(parent_, &handler), S_OK);
  }
  EXPECT_TRUE(PumpUntil([&] { return handler.invoked > 0; }));
  PumpUntil([&] { return handler.references() == 0; }, 1000);
  return controller;
}

void StandInTest::MakeView() {
  environment_ = MakeEnvironment();
  ASSERT_TRUE(environment_);
  controller_ = MakeController(environment_.Get());
  ASSERT_TRUE(controller_);
  ASSERT_EQ(controller_->get_CoreWebView2(view_.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_TRUE(view_);

  // The lambdas capture log_ by reference. log_ and the handlers are both fixture members, so the
  // log stays valid while any of them can run.
  EventLog& log = log_;
  starting_.onInvoke = [&log](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
    LPWSTR uri = nullptr;
    args->get_Uri(&uri);
    BOOL user = FALSE, redirected = TRUE;
    args->get_IsUserInitiated(&user);
    args->get_IsRedirected(&redirected);
    // The stored id lets ContentLoading and NavigationCompleted check that they belong to the same
    // navigation.
    args->get_NavigationId(&log.lastNavigationId);
    log.lines.push_back("NavigationStarting " + Narrow(TextOf(uri)) + (user ? " user" : "") +
                        (redirected ? " redirected" : ""));
  };
  sourceChanged_.onInvoke = [&log](ICoreWebView2*, ICoreWebView2SourceChangedEventArgs* args) {
    BOOL isNew = FALSE;
    args->get_IsNewDocument(&isNew);
    log.lines.push_back(isNew ? "SourceChanged new" : "SourceChanged");
  };
  contentLoading_.onInvoke = [&log](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs* args) {
    BOOL errorPage = FALSE;
    UINT64 id = 0;
    args->get_IsErrorPage(&errorPage);
    args->get_NavigationId(&id);
    EXPECT_EQ(id, log.lastNavigationId);
    log.lines.push_back(errorPage ? "ContentLoading error page" : "ContentLoading");
  };
  historyChanged_.onInvoke = [&log](ICoreWebView2*, IUnknown* args) {
    EXPECT_EQ(args, nullptr);
    log.lines.push_back("HistoryChanged");
  };
  titleChanged_.onInvoke = [&log](ICoreWebView2* sender, IUnknown*) {
    LPWSTR title = nullptr;
    // The title is read back from the sender.
    sender->get_DocumentTitle(&title);
    log.lines.push_back("DocumentTitleChanged " + Narrow(TextOf(title)));
  };
  completed_.onInvoke = [&log](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
    UINT64 id = 0;
    args->get_IsSuccess(&log.lastSuccess);
    args->get_WebErrorStatus(&log.lastStatus);
    args->get_NavigationId(&id);
    EXPECT_EQ(id, log.lastNavigationId);
    log.lines.push_back(std::string("NavigationCompleted ") + (log.lastSuccess ? "success" : "failure") + " " +
                        std::to_string(log.lastStatus));
    // completed is the flag NavigateAndWait polls; completions counts every completion, including
    // repeats.
    log.completed = true;
    ++log.completions;
  };
  EventRegistrationToken token{};
  ASSERT_EQ(view_->add_NavigationStarting(&starting_, &token), S_OK);
  ASSERT_EQ(view_->add_SourceChanged(&sourceChanged_, &token), S_OK);
  ASSERT_EQ(view_->add_ContentLoading(&contentLoading_, &token), S_OK);
  ASSERT_EQ(view_->add_HistoryChanged(&historyChanged_, &token), S_OK);
  ASSERT_EQ(view_->add_DocumentTitleChanged(&titleChanged_, &token), S_OK);
  ASSERT_EQ(view_->add_NavigationCompleted(&completed_, &token), S_OK);
}

void StandInTest::NavigateAndWait(const std::wstring& uri) {
  // Cleared before navigating, so an earlier completion cannot satisfy this wait.
  log_.completed = false;
  {
    InsideCall inside;
    ASSERT_EQ(view_->Navigate(uri.c_str()), S_OK);
  }
  ASSERT_TRUE(PumpUntil([&] { return log_.completed; })) << "no NavigationCompleted for " << Narrow(uri);
}

std::wstring StandInTest::Title() {
  LPWSTR title = nullptr;
  EXPECT_EQ(view_->get_DocumentTitle(&title), S_OK);
  return TextOf(title);
}
