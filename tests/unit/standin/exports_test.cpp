/*
 * Drives the loader's exported entry points the way a host application calls them, and checks when
 * results arrive, which references are held and which memory must be freed. Each creation test
 * starts its call inside an InsideCall scope and pumps the message loop until the handler fires.
 * It then checks that the handler did not run inside that scope, and pumps again until every
 * reference the loader took is released. The WEBVIEW2_STANDIN_FAIL and WEBVIEW2_STANDIN_WITHHOLD
 * knobs are set for one scope through ScopedVariable to force failures or refused interfaces. The
 * version tests check version retrieval and the numeric comparison of dotted versions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fakes/recording_fakes.h"
#include "support/task_allocator_spy.h"
#include "unit/standin/host.h"

// The loader exports as a host calls them: the environment arrives later through the message
// loop, the options object is read as a consumer reads it and let go once the completion has returned,
// and the knobs make each step fail as the runtime would.

namespace {

// Searches for an exact match from position `from` onward and answers its index, or -1 when it is
// absent. Passing an earlier hit as `from` checks order: with notes {"a","b","a"}, note "a" and
// from 1, the answer is 2.
int IndexOf(const std::vector<std::string>& notes, const std::string& note, size_t from = 0) {
  for (size_t i = from; i < notes.size(); ++i)
    if (notes[i] == note) return static_cast<int>(i);
  return -1;
}

using EnvironmentHandler = TestHandler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>;
using ControllerHandler = TestHandler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>;

using LoaderTest = StandInTest;

// Creates an environment with an options object and follows the references on the handler and on
// the options until both fall back to zero.
TEST_F(LoaderTest, EnvironmentArrivesLaterThroughTheLoopAndEveryReferenceComesBack) {
  TaskAllocatorSpy spy;
  FakeOptions options;
  // A target version newer than the stand-in's own.
  options.texts = {{"get_AdditionalBrowserArguments", L""},
                   {"get_Language", L"zh-CN"},
                   {"get_TargetCompatibleBrowserVersion", L"999.0.0.0"}};
  EnvironmentHandler handler(IidText::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler);
  // E_UNEXPECTED is a marker value, so a completion that never writes the result cannot pass as
  // S_OK.
  HRESULT reported = E_UNEXPECTED;
  // -1 marks a count that was never recorded. The later check needs a positive count seen from
  // inside the completion.
  LONG optionsReferencesAtCompletion = -1;
  ICoreWebView2Environment* environment = nullptr;
  handler.onInvoke = [&](HRESULT error, ICoreWebView2Environment* made) {
    reported = error;
    optionsReferencesAtCompletion = options.references();
    environment = made;
    // The completion's pointer is only borrowed for the call, so the test takes its own reference
    // to use the environment afterwards. It releases that reference at the end of the test.
    if (made) made->AddRef();
  };
  {
    // Marks the starting call, so a handler fired synchronously inside it would set
    // invokedInsideCall.
    InsideCall inside;
    ASSERT_EQ(TheLoader().createWithOptions(nullptr, nullptr, &options, &handler), S_OK);
  }
  EXPECT_EQ(handler.invoked, 0) << "nothing arrives inside the starting call";
  EXPECT_GT(handler.references(), 0) << "the handler is held until it is invoked";
  EXPECT_GT(options.references(), 0) << "the options are held until the environment exists";

  // The completion must come through posted messages, so only pumping the loop can deliver it.
  ASSERT_TRUE(PumpUntil([&] { return handler.invoked > 0; }));
  EXPECT_FALSE(handler.invokedInsideCall);
  EXPECT_EQ(handler.invoked, 1);
  EXPECT_EQ(reported, S_OK) << "a target version newer than the stand-in's does not fail";
  ASSERT_NE(environment, nullptr);
  // A caller may ask again from inside a failed completion with the same options: they stay held
  // until the completion has returned, and go then.
  EXPECT_GT(optionsReferencesAtCompletion, 0) << "the options are held while the completion runs";
  // The handler may be released on a later message after the completion returns, so the test pumps
  // for a bounded time before checking for zero.
  PumpUntil([&] { return handler.references() == 0; }, 1000);
  EXPECT_EQ(handler.references(), 0) << "the handler is back to the test's own reference";
  // A zero count on the options, as well as on the handler, shows the loader kept nothing after
  // the completion.
  EXPECT_EQ(options.references(), 0);

  // Each options interface was queried, and the first pointer was read again after the later queries.
  const std::vector<std::string> notes = options.Methods();
  // The notes name each QueryInterface by interface, so all eight versions of the options
  // interface must have been asked for.
  for (const char* query : {"ICoreWebView2EnvironmentOptions", "ICoreWebView2EnvironmentOptions2",
                            "ICoreWebView2EnvironmentOptions3", "ICoreWebView2EnvironmentOptions4",
                            "ICoreWebView2EnvironmentOptions5", "ICoreWebView2EnvironmentOptions6",
                            "ICoreWebView2EnvironmentOptions7", "ICoreWebView2EnvironmentOptions8"})
    EXPECT_NE(IndexOf(notes, std::string("QueryInterface ") + query), -1) << query;
  // get_AdditionalBrowserArguments must appear after the last query. That shows the base pointer
  // was read again after the later interfaces were queried, not only before them.
  const int lastQuery = IndexOf(notes, "QueryInterface ICoreWebView2EnvironmentOptions8");
  EXPECT_NE(IndexOf(notes, "get_AdditionalBrowserArguments", lastQuery), -1);
  for (const char* getter : {"get_Language", "get_TargetCompatibleBrowserVersion", "GetCustomSchemeRegistrations",
                             "get_ChannelSearchKind", "get_ReleaseChannels", "get_ScrollBarStyle"})
    EXPECT_NE(IndexOf(notes, getter), -1) << getter;
  // Every string and array it received went back to CoTaskMemFree.
  EXPECT_GE(spy.frees(), static_cast<int>(options.handedOutTexts.size()));
  // A count of zero live blocks means nothing the spy saw allocated is still outstanding at this
  // point.
  EXPECT_EQ(spy.liveBlocks(), 0);

  LPWSTR version = nullptr;
  ASSERT_EQ(environment->get_BrowserVersionString(&version), S_OK);
  // IsLive confirms the answer is a block still allocated for the caller to own. TextOf then frees
  // it.
  EXPECT_TRUE(spy.IsLive(version)) << "a fresh CoTaskMemAlloc copy";
  EXPECT_EQ(TextOf(version), L"138.0.3351.48");
  // Drops the reference taken inside the completion.
  environment->Release();
}

// Creates a controller on parent_ and checks three things: its child window follows bounds and
// visibility, zoom and focus events arrive later through the loop, and Close tears it all down.
TEST_F(LoaderTest, ControllerIsAChildWindowOfTheParentThatFollowsBoundsAndVisibility) {
  environment_ = MakeEnvironment();
  ASSERT_TRUE(environment_);
  ControllerHandler handler(IidText::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler);
  handler.onInvoke = [&](HRESULT error, ICoreWebView2Controller* made) {
    EXPECT_EQ(error, S_OK);
    // controller_ is a ComPtr, so this assignment takes the fixture's own reference, which
    // TearDown closes and releases.
    controller_ = made;
  };
  {
    InsideCall inside;
    ASSERT_EQ(environment_->CreateCoreWebView2Controller(parent_, &handler), S_OK);
  }
  EXPECT_EQ(handler.invoked, 0);
  ASSERT_TRUE(PumpUntil([&] { return handler.invoked > 0; }));
  EXPECT_FALSE(handler.invokedInsideCall);
  PumpUntil([&] { return handler.references() == 0; }, 1000);
  EXPECT_EQ(handler.references(), 0);
  ASSERT_TRUE(controller_);

  // parent_ is created with no children in SetUp, so its first child must be the controller's
  // window.
  HWND child = GetWindow(parent_, GW_CHILD);
  ASSERT_NE(child, nullptr);
  const LONG style = GetWindowLongW(child, GWL_STYLE);
  EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);

  ASSERT_EQ(controller_->put_Bounds(RECT{10, 20, 310, 220}), S_OK);
  RECT placed{};
  GetWindowRect(child, &placed);
  // GetWindowRect answers screen coordinates. Mapping both corners into parent_'s client space
  // makes them comparable with the bounds passed in: RECT{10,20,310,220} must come back as left
  // 10, top 20, width 300, height 200.
  MapWindowPoints(HWND_DESKTOP, parent_, reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_EQ(placed.left, 10);
  EXPECT_EQ(placed.top, 20);
  EXPECT_EQ(placed.right - placed.left, 300);
  EXPECT_EQ(placed.bottom - placed.top, 200);
  RECT bounds{};
  ASSERT_EQ(controller_->get_Bounds(&bounds), S_OK);
  // get_Bounds answers the rectangle as given, with right at 310, not a width of 300.
  EXPECT_EQ(bounds.right, 310);

  ASSERT_EQ(controller_->put_IsVisible(FALSE), S_OK);
  EXPECT_FALSE(IsWindowVisible(child));
  ASSERT_EQ(controller_->put_IsVisible(TRUE), S_OK);
  EXPECT_TRUE(IsWindowVisible(child));

  TestHandler<ICoreWebView2ZoomFactorChangedEventHandler> zoomed(IidText::ICoreWebView2ZoomFactorChangedEventHandler);
  EventRegistrationToken token{};
  // One token serves every add_ call below because nothing is removed one by one; Close releases
  // all the handlers.
  ASSERT_EQ(controller_->add_ZoomFactorChanged(&zoomed, &token), S_OK);
  {
    InsideCall inside;
    ASSERT_EQ(controller_->put_ZoomFactor(1.5), S_OK);
  }
  // The zoom event must come through the loop, not inside put_ZoomFactor.
  ASSERT_TRUE(PumpUntil([&] { return zoomed.invoked > 0; }));
  EXPECT_FALSE(zoomed.invokedInsideCall);
  double zoom = 0;
  EXPECT_EQ(controller_->get_ZoomFactor(&zoom), S_OK);
  EXPECT_EQ(zoom, 1.5);

  TestHandler<ICoreWebView2FocusChangedEventHandler> gotFocus(IidText::ICoreWebView2FocusChangedEventHandler);
  ASSERT_EQ(controller_->add_GotFocus(&gotFocus, &token), S_OK);
  {
    InsideCall inside;
    ASSERT_EQ(controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC), S_OK);
  }
  // Focus moves to the child window synchronously, while GotFocus still arrives later through the
  // loop.
  EXPECT_EQ(GetFocus(), child);
  ASSERT_TRUE(PumpUntil([&] { return gotFocus.invoked > 0; }));
  EXPECT_FALSE(gotFocus.invokedInsideCall);

  // Close takes the window and every handler; later calls answer an error.
  ASSERT_EQ(controller_->Close(), S_OK);
  // Close destroyed the child window, and the zero counts below show it also released both event
  // handlers.
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(zoomed.references(), 0);
  EXPECT_EQ(gotFocus.references(), 0);
  EXPECT_EQ(controller_->put_Bounds(RECT{0, 0, 1, 1}), HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
}

// With the knob set to "runtime", both creation exports fail at once with ERROR_FILE_NOT_FOUND and
// keep no reference. Pumping afterwards still brings no invocation, so nothing was posted.
TEST_F(LoaderTest, NoRuntimeFailsAtOnceAndNeverKeepsTheHandler) {
  ScopedVariable fail(L"WEBVIEW2_STANDIN_FAIL", L"runtime");
  EnvironmentHandler handler(IidText::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler);
  EXPECT_EQ(TheLoader().createWithOptions(nullptr, nullptr, nullptr, &handler),
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(TheLoader().create(&handler), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(handler.references(), 0);
  PumpFor(200);
  EXPECT_EQ(handler.invoked, 0);

  // The pointer is preset to a non-null value, so the check below proves the failing call writes
  // null rather than leaving the pointer untouched.
  LPWSTR version = reinterpret_cast<LPWSTR>(1);
  EXPECT_EQ(TheLoader().versionString(nullptr, &version), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(version, nullptr);
}

// The "environment" and "controller" knobs let the starting call answer S_OK, then report a failed
// HRESULT and a null object through the completion.
TEST_F(LoaderTest, AFailingStepReportsThroughItsHandlerWithNoObject) {
  {
    ScopedVariable fail(L"WEBVIEW2_STANDIN_FAIL", L"environment");
    EnvironmentHandler handler(IidText::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler);
    HRESULT reported = S_OK;
    // A non-null preset catches a completion that hands over anything other than null.
    ICoreWebView2Environment* received = reinterpret_cast<ICoreWebView2Environment*>(1);
    handler.onInvoke = [&](HRESULT error, ICoreWebView2Environment* made) { reported = error, received = made; };
    ASSERT_EQ(TheLoader().create(&handler), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return handler.invoked > 0; }));
    EXPECT_TRUE(FAILED(reported));
    EXPECT_EQ(received, nullptr);
  }
  // The environment is made after the first scope has ended, so the "environment" knob no longer
  // applies.
  environment_ = MakeEnvironment();
  ASSERT_TRUE(environment_);
  {
    ScopedVariable fail(L"WEBVIEW2_STANDIN_FAIL", L"controller");
    ControllerHandler handler(IidText::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler);
    HRESULT reported = S_OK;
    ICoreWebView2Controller* received = reinterpret_cast<ICoreWebView2Controller*>(1);
    handler.onInvoke = [&](HRESULT error, ICoreWebView2Controller* made) { reported = error, received = made; };
    ASSERT_EQ(environment_->CreateCoreWebView2Controller(parent_, &handler), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return handler.invoked > 0; }));
    EXPECT_TRUE(FAILED(reported));
    EXPECT_EQ(received, nullptr);
    // The failed controller left no child window under parent_.
    EXPECT_EQ(GetWindow(parent_, GW_CHILD), nullptr);
  }
}

// With environment4 and webview15 withheld, Environment3 still answers but Environment4 does not.
// The view refuses _2, _14 and _15 while the base ICoreWebView2 still answers.
TEST_F(LoaderTest, WithheldInterfacesAnswerNoInterface) {
  ScopedVariable withhold(L"WEBVIEW2_STANDIN_WITHHOLD", L"environment4, webview15");
  MakeView();
  EXPECT_TRUE(Query<ICoreWebView2Environment3>(environment_.Get(), IidText::ICoreWebView2Environment3));
  ComPtr<ICoreWebView2Environment4> environment4;
  EXPECT_EQ(environment_->QueryInterface(IidOf(IidText::ICoreWebView2Environment4),
                                         reinterpret_cast<void**>(environment4.ReleaseAndGetAddressOf())),
            E_NOINTERFACE);
  for (const char* later : {IidText::ICoreWebView2_2, IidText::ICoreWebView2_14, IidText::ICoreWebView2_15}) {
    ComPtr<IUnknown> found;
    EXPECT_EQ(view_->QueryInterface(IidOf(later), reinterpret_cast<void**>(found.ReleaseAndGetAddressOf())), E_NOINTERFACE) << later;
  }
  EXPECT_TRUE(Query<ICoreWebView2>(view_.Get(), IidText::ICoreWebView2));
}

// Every view version answers the same pointer as view_, so one object implements them all. With
// nothing withheld, Environment4 answers too.
TEST_F(LoaderTest, EveryVersionOfTheViewIsOnePointer) {
  MakeView();
  for (const char* version :
       {IidText::ICoreWebView2, IidText::ICoreWebView2_2, IidText::ICoreWebView2_9, IidText::ICoreWebView2_15}) {
    ComPtr<IUnknown> found = Query<IUnknown>(view_.Get(), version);
    EXPECT_EQ(found.Get(), static_cast<IUnknown*>(view_.Get())) << version;
  }
  EXPECT_TRUE(Query<ICoreWebView2Environment4>(environment_.Get(), IidText::ICoreWebView2Environment4));
}

// Uses the loaded module directly, with no fixture, COM setup or window.
TEST(LoaderVersions, AvailableVersionAndComparison) {
  ASSERT_NE(TheLoader().module, nullptr);
  LPWSTR version = nullptr;
  ASSERT_EQ(TheLoader().versionString(nullptr, &version), S_OK);
  EXPECT_EQ(TextOf(version), L"138.0.3351.48");
  ASSERT_EQ(TheLoader().versionStringWithOptions(nullptr, nullptr, &version), S_OK);
  EXPECT_EQ(TextOf(version), L"138.0.3351.48");
  // A null out pointer gives E_POINTER.
  EXPECT_EQ(TheLoader().versionString(nullptr, nullptr), E_POINTER);

  const struct {
    const wchar_t* first;
    const wchar_t* second;
    HRESULT result;
    int order;
  } rows[] = {
      {L"138.0.3351.48", L"138.0.3351.48", S_OK, 0},
      {L"138.0.3351.48", L"138.0.3351.100", S_OK, -1},  // numbers, not text
      {L"139.0.0.0", L"138.9.9999.9", S_OK, 1},
      {L"138", L"138.0.0.0", S_OK, 0},
      {L"120.0.1.2 beta", L"120.0.1.2", S_OK, 0},
      {L"abc", L"1.0", E_INVALIDARG, 0},
      {L"", L"1.0", E_INVALIDARG, 0},
      {L"1..2", L"1.0", E_INVALIDARG, 0},
      {nullptr, L"1.0", E_POINTER, 0},
  };
  for (const auto& row : rows) {
    // 42 lies outside -1..1, so an order that is never written fails the check.
    int order = 42;
    EXPECT_EQ(TheLoader().compare(row.first, row.second, &order), row.result)
        << Narrow(row.first ? row.first : L"(null)") << " vs " << Narrow(row.second);
    if (row.result == S_OK) {
      EXPECT_EQ(order, row.order) << Narrow(row.first) << " vs " << Narrow(row.second);
    }
  }
  // A null order pointer gives E_POINTER even for valid versions.
  EXPECT_EQ(TheLoader().compare(L"1.0", L"1.0", nullptr), E_POINTER);
}

// Both creation exports reject a null handler with E_INVALIDARG.
TEST(LoaderArguments, ANullHandlerIsInvalid) {
  ASSERT_NE(TheLoader().module, nullptr);
  EXPECT_EQ(TheLoader().createWithOptions(nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(TheLoader().create(nullptr), E_INVALIDARG);
}

}  // namespace
