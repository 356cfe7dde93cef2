/*
 * Tests publishing automation objects to page script. It checks which values AddHostObjectToScript
 * accepts, when the view holds and lets go of them, and how page script calls reach
 * IDispatch::Invoke. RecordingHost maps two names to member ids and records every Invoke.
 * ScriptTest builds the view, skips when the page engine runs no script, and wraps ExecuteScript's
 * later completion. The script tests publish from the NavigationCompleted handler, then poll the
 * document title the page sets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unit/standin/host.h"
#include "support/loopback_server.h"

// Host objects: held while published, handed to page script through IDispatch as the platform's
// script engine calls any automation object, and let go when the view ends.

namespace {

// An automation object with two methods: Add answers the sum of its two integers, Fail fails.
class RecordingHost : public CountedObject<IDispatch> {
 public:
  // Answers only IDispatch, with references counted by CountedObject.
  RecordingHost() : CountedObject({IidText::IDispatch}) {}

  struct Call {
    DISPID member;
    WORD flags;
    std::vector<VARIANT> arguments;  // as received: the last argument first
  };
  std::vector<Call> calls;

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (count < 1) return E_INVALIDARG;
    const std::wstring name = names[0];
    // Only the first name is mapped: Add is 1, Fail is 2, and anything else is DISPID_UNKNOWN with
    // DISP_E_UNKNOWNNAME.
    ids[0] = name == L"Add" ? 1 : name == L"Fail" ? 2 : DISPID_UNKNOWN;
    return ids[0] == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                                   EXCEPINFO*, UINT*) override {
    Call call{member, flags, {}};
    // Recording happens before dispatch, so failing calls also appear in calls.
    for (UINT i = 0; i < parameters->cArgs; ++i) call.arguments.push_back(parameters->rgvarg[i]);
    calls.push_back(call);
    if (member == 2) return E_FAIL;
    if (member != 1 || parameters->cArgs != 2) return DISP_E_BADPARAMCOUNT;
    if (result) {
      VariantInit(result);
      result->vt = VT_I4;
      // rgvarg holds the last argument first, so Add(2, 3) reads rgvarg[1] as 2 and rgvarg[0] as 3
      // and answers 5. The lVal fields are read without checking vt.
      result->lVal = parameters->rgvarg[1].lVal + parameters->rgvarg[0].lVal;
    }
    return S_OK;
  }
};

// The VARIANT borrows the object without AddRef, so it needs no VariantClear, and the object must
// outlive every use of it.
VARIANT DispatchVariant(IDispatch* object) {
  VARIANT variant;
  VariantInit(&variant);
  variant.vt = VT_DISPATCH;
  variant.pdispVal = object;
  return variant;
}

using HostObjectTest = StandInTest;

TEST_F(HostObjectTest, AHostObjectIsHeldWhilePublishedAndLetGoWhenTheViewEnds) {
  MakeView();
  RecordingHost first, second;
  VARIANT firstVariant = DispatchVariant(&first);
  VARIANT secondVariant = DispatchVariant(&second);
  ASSERT_EQ(view_->AddHostObjectToScript(L"bridge", &firstVariant), S_OK);
  EXPECT_GT(first.references(), 0);
  ASSERT_EQ(view_->AddHostObjectToScript(L"bridge", &secondVariant), S_OK);
  EXPECT_EQ(first.references(), 0) << "publishing the same name again replaces the object";
  EXPECT_GT(second.references(), 0);
  ASSERT_EQ(view_->RemoveHostObjectFromScript(L"bridge"), S_OK);
  EXPECT_EQ(second.references(), 0);

  // Published again before Close to show that ending the view releases an object that is still
  // published.
  ASSERT_EQ(view_->AddHostObjectToScript(L"bridge", &firstVariant), S_OK);
  ASSERT_EQ(controller_->Close(), S_OK);
  EXPECT_EQ(first.references(), 0) << "the end of the view lets the object go";
}

TEST_F(HostObjectTest, OnlyAnAutomationObjectCanBePublished) {
  MakeView();
  CountedObject<IUnknown> plain;
  CountedObject<IUnknown> answersDispatch({IidText::IDispatch});
  RecordingHost host;
  VARIANT variant;
  VariantInit(&variant);
  variant.vt = VT_UNKNOWN;
  variant.punkVal = &plain;
  // A plain VT_UNKNOWN value is refused, and no reference is left on it.
  EXPECT_EQ(view_->AddHostObjectToScript(L"plain", &variant), E_INVALIDARG);
  EXPECT_EQ(plain.references(), 0);
  variant.vt = VT_I4;
  variant.lVal = 5;
  EXPECT_EQ(view_->AddHostObjectToScript(L"number", &variant), E_INVALIDARG);
  variant.vt = VT_DISPATCH;
  variant.pdispVal = nullptr;
  EXPECT_EQ(view_->AddHostObjectToScript(L"none", &variant), E_INVALIDARG);
  VARIANT host_ = DispatchVariant(&host);
  EXPECT_EQ(view_->AddHostObjectToScript(nullptr, &host_), E_INVALIDARG);
  EXPECT_EQ(view_->AddHostObjectToScript(L"host", nullptr), E_POINTER);
  // Removing a name never published is refused. None of the refusals above left a reference on
  // host.
  EXPECT_EQ(view_->RemoveHostObjectFromScript(L"never published"), E_INVALIDARG);
  EXPECT_EQ(host.references(), 0);
}

// Page script runs in the platform's script engine: the tests below need an engine with script.
class ScriptTest : public StandInTest {
 protected:
  // Every script test starts with a view that has navigated to about:blank, where HasScript runs
  // 1+1.
  void SetUp() override {
    StandInTest::SetUp();
    MakeView();
    if (!HasScript()) GTEST_SKIP() << "the page engine runs no script yet";
  }

  // ExecuteScript's result as JSON, through its completion handler.
  std::wstring Execute(const wchar_t* script, HRESULT* error = nullptr) {
    TestHandler<ICoreWebView2ExecuteScriptCompletedHandler> handler(
        IidText::ICoreWebView2ExecuteScriptCompletedHandler);
    std::wstring json = L"(none)";
    // "(none)" and E_UNEXPECTED show a completion that never ran.
    HRESULT reported = E_UNEXPECTED;
    handler.onInvoke = [&](HRESULT result, LPCWSTR answer) {
      reported = result;
      // A null answer becomes "(null)", which differs from the JSON text "null".
      json = answer ? answer : L"(null)";
    };
    {
      InsideCall inside;
      EXPECT_EQ(view_->ExecuteScript(script, &handler), S_OK);
    }
    EXPECT_EQ(handler.invoked, 0);
    EXPECT_TRUE(PumpUntil([&] { return handler.invoked > 0; }));
    EXPECT_FALSE(handler.invokedInsideCall);
    PumpUntil([&] { return handler.references() == 0; }, 1000);
    EXPECT_EQ(handler.references(), 0) << "a completion handler is let go once invoked";
    if (error) *error = reported;
    return json;
  }

  bool HasScript() {
    NavigateAndWait(L"about:blank");
    // The JSON for 1+1 is "2".
    return Execute(L"1+1") == L"2";
  }

  // A connection silent for 3 s is dropped.
  LoopbackServer server_{{}, 3000};
  // Outlives the view, which the fixture ends first.
  RecordingHost host_;
};

TEST_F(ScriptTest, ExecuteScriptAnswersJson) {
  // String results come back as quoted JSON, and undefined serializes as null.
  EXPECT_EQ(Execute(L"'a' + \"b\""), L"\"ab\"");
  EXPECT_EQ(Execute(L"undefined"), L"null");
  EXPECT_EQ(Execute(L"[1, 2].length === 2"), L"true");
}

TEST_F(ScriptTest, DocumentScriptsAnswerWithAnIdLaterAndRunBeforeThePagesOwnUntilRemoved) {
  TestHandler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> handler(
      IidText::ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler);
  std::wstring id;
  HRESULT reported = E_UNEXPECTED;
  handler.onInvoke = [&](HRESULT result, LPCWSTR given) {
    reported = result;
    id = given ? given : L"";
  };
  {
    InsideCall inside;
    // The added script runs in each new document before the page's own script, so `early` is
    // defined when the page sets the title.
    EXPECT_EQ(view_->AddScriptToExecuteOnDocumentCreated(L"var early = 'early';", &handler), S_OK);
  }
  EXPECT_EQ(handler.invoked, 0);
  ASSERT_TRUE(PumpUntil([&] { return handler.invoked > 0; }));
  EXPECT_FALSE(handler.invokedInsideCall);
  EXPECT_EQ(reported, S_OK);
  // The id is used below to remove the script.
  EXPECT_FALSE(id.empty());
  server_.Serve("/", "<script>document.title = typeof early === 'string' ? early : 'none';</script>");
  NavigateAndWait(server_.Uri("/"));
  EXPECT_EQ(Title(), L"early");

  EXPECT_EQ(view_->AddScriptToExecuteOnDocumentCreated(nullptr, &handler), E_INVALIDARG);
  EXPECT_EQ(view_->RemoveScriptToExecuteOnDocumentCreated(nullptr), E_INVALIDARG);
  EXPECT_EQ(view_->RemoveScriptToExecuteOnDocumentCreated(id.c_str()), S_OK);
  NavigateAndWait(server_.Uri("/"));
  // After removal, the new document has no `early`, so the page sets "none".
  EXPECT_EQ(Title(), L"none");
}

TEST_F(ScriptTest, PageScriptCallsTheHostObjectAndSetsTheTitleFromItsResult) {
  server_.Serve("/", "<html><head><title>waiting</title></head><body><script>"
                     "function later() {"
                     "  var calc = chrome.webview.hostObjects.sync.calc;"
                     "  if (!calc) { setTimeout(later, 20); return; }"
                     "  document.title = 'sum ' + calc.Add(2, 3);"
                     "}"
                     "setTimeout(later, 0);"
                     "</script></body></html>");
  RecordingHost& calc = host_;
  // Published at NavigationCompleted, as a host does: the page reaches it from a timer.
  completed_.onInvoke = [&](ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs*) {
    VARIANT variant = DispatchVariant(&calc);
    EXPECT_EQ(sender->AddHostObjectToScript(L"calc", &variant), S_OK);
    // This handler replaces MakeView's, so it must set the flag NavigateAndWait polls itself.
    log_.completed = true;
  };
  NavigateAndWait(server_.Uri("/"));
  // The page retries every 20 until calc is published, so the title is polled for up to 5000.
  ASSERT_TRUE(PumpUntil([&] { return Title() == L"sum 5"; }, 5000)) << Narrow(Title());
  ASSERT_EQ(calc.calls.size(), 1u);
  const RecordingHost::Call& call = calc.calls[0];
  EXPECT_EQ(call.member, 1);
  EXPECT_TRUE(call.flags & DISPATCH_METHOD);
  ASSERT_EQ(call.arguments.size(), 2u);
  EXPECT_EQ(call.arguments[0].vt, VT_I4);
  EXPECT_EQ(call.arguments[0].lVal, 3) << "arguments arrive in reverse order";
  EXPECT_EQ(call.arguments[1].vt, VT_I4);
  EXPECT_EQ(call.arguments[1].lVal, 2);
}

TEST_F(ScriptTest, AFailingHostCallIsAnExceptionThePageCanCatch) {
  server_.Serve("/", "<html><head><title>waiting</title></head><body><script>"
                     "function later() {"
                     "  var host = chrome.webview.hostObjects.sync.host;"
                     "  if (!host) { setTimeout(later, 20); return; }"
                     "  try { host.Fail(); document.title = 'not thrown'; }"
                     "  catch (e) { document.title = 'caught ' + e.number; }"
                     "}"
                     "setTimeout(later, 0);"
                     "</script></body></html>");
  completed_.onInvoke = [&](ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs*) {
    VARIANT variant = DispatchVariant(&host_);
    EXPECT_EQ(sender->AddHostObjectToScript(L"host", &variant), S_OK);
    log_.completed = true;
  };
  NavigateAndWait(server_.Uri("/"));
  // A failing Invoke surfaces as a script exception whose number is E_FAIL as a signed long, which
  // the page copies into the title.
  const std::wstring expected = L"caught " + std::to_wstring(static_cast<long>(E_FAIL));
  ASSERT_TRUE(PumpUntil([&] { return Title() == expected; }, 5000)) << Narrow(Title());
}

}  // namespace
