// The environment request as the loader receives it: a stand-in for the loader's function takes
// the place of the bound one, and records what it was given and what it was left holding.

#include "browser/environment_request.h"

#include <gtest/gtest.h>

#include <string>

#include "com/callback_object.h"
#include "com/heap.h"
#include "support/counted_object.h"
#include "support/process_heap.h"
#include "webview2/webview2.h"

namespace {

struct Request {
  int calls = 0;
  std::wstring browserFolder = L"(null)";
  std::wstring userDataFolder = L"(null)";
  ICoreWebView2EnvironmentOptions* options = nullptr;
  IUnknown* handler = nullptr;  // the reference the loader keeps until it has invoked the handler
  LONG handlerCountDuringCall = 0;
};
Request request;
constexpr HRESULT kLoaderAnswer = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

std::wstring Folder(PCWSTR folder) { return folder != nullptr ? folder : L"(null)"; }

HRESULT STDMETHODCALLTYPE RecordingLoader(PCWSTR browserFolder, PCWSTR userDataFolder,
                                          ICoreWebView2EnvironmentOptions* options,
                                          ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  ++request.calls;
  request.browserFolder = Folder(browserFolder);
  request.userDataFolder = Folder(userDataFolder);
  request.options = options;
  request.handler = handler;
  handler->AddRef();
  // Reads the count through CallbackObject's layout: the handler pointer is taken to be the
  // CallbackObject itself.
  request.handlerCountDuringCall = reinterpret_cast<CallbackObject*>(handler)->referenceCount;
  return kLoaderAnswer;
}

struct Completion {
  ULONG_PTR context = 0;
  ULONG_PTR errorCode = 0;
  ULONG_PTR environment = 0;
};
Completion completion;

// The completion given to CreateBrowserEnvironment; keeping its three arguments lets a test see
// that its context, such as 7, comes back through the handler.
HRESULT STDMETHODCALLTYPE RecordCompletion(ULONG_PTR context, ULONG_PTR errorCode, ULONG_PTR environment) {
  completion = {context, errorCode, environment};
  return S_OK;
}

struct Unbound {};
// Passed to SetUnbindableFunctionEnd in SetUp; if it is ever reached, it throws Unbound.
void ThrowUnbound(TextArg, TextArg) { throw Unbound{}; }

class EnvironmentRequestTest : public testing::Test {
 protected:
  void SetUp() override {
    // The globals outlive each test, so they start over here.
    request = Request();
    completion = Completion();
    SetUnbindableFunctionEnd(ThrowUnbound);
  }
  void TearDown() override {
    g_createEnvironmentWithOptions.bound = nullptr;
    SetUnbindableFunctionEnd(nullptr);
  }
  static void StandInForTheLoader() {
    g_createEnvironmentWithOptions.bound = reinterpret_cast<FARPROC>(reinterpret_cast<void*>(RecordingLoader));
  }
  // A member, so its count is taken before SetUp and checked after TearDown, when the fixture is
  // destroyed; every handler must be freed by then.
  HeapBalance heap_;
};

TEST_F(EnvironmentRequestTest, TheLoaderGetsTheFoldersTheOptionsAndAHandlerOnlyItHolds) {
  StandInForTheLoader();
  CountedObject<IUnknown> options;
  InterfaceHolder holder;
  holder.Set(&options);
  // Null folders must reach the loader as null. The narrow folder text, with non-ASCII characters,
  // must arrive as the same wide text, and an empty folder must arrive as empty, not null.
  const struct {
    const char* browserFolder;
    const char* userDataFolder;
    const wchar_t* browserSeen;
    const wchar_t* userDataSeen;
  } cases[] = {
      {nullptr, nullptr, L"(null)", L"(null)"},
      {"C:\\运行时\\138.0.3351.48", "", L"C:\\运行时\\138.0.3351.48", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.browserFolder != nullptr ? c.browserFolder : "no folders");
    request = Request();
    EXPECT_EQ(CreateBrowserEnvironment(RecordCompletion, 7, c.browserFolder, c.userDataFolder, holder), kLoaderAnswer);
    ASSERT_EQ(request.calls, 1);
    EXPECT_EQ(request.browserFolder, c.browserSeen);
    EXPECT_EQ(request.userDataFolder, c.userDataSeen);
    EXPECT_EQ(static_cast<void*>(request.options), static_cast<void*>(&options));
    EXPECT_EQ(request.handlerCountDuringCall, 2) << "ours and the loader's";
    ASSERT_NE(request.handler, nullptr);
    EXPECT_EQ(reinterpret_cast<CallbackObject*>(request.handler)->referenceCount, 1) << "ours went with the call";

    // The loader completes later, then lets its handler go, which frees it.
    auto* handler = reinterpret_cast<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*>(request.handler);
    // Invoke reaches RecordCompletion with the context given to CreateBrowserEnvironment.
    EXPECT_EQ(handler->Invoke(S_OK, nullptr), S_OK);
    EXPECT_EQ(completion.context, 7u);
    // Releasing the last reference frees the handler, which heap_ checks at the end.
    EXPECT_EQ(handler->Release(), 0u);
  }
  EXPECT_EQ(options.references(), 1) << "only the test's holder";
}

TEST_F(EnvironmentRequestTest, WithoutMemoryForTheHandlerTheLoaderIsNeitherBoundNorCalled) {
  InterfaceHolder noOptions;
  {
    // With the allocation failing in this scope, the handler cannot be made.
    ProcessHeap::ScopedFailures noMemory(1);
    EXPECT_EQ(CreateBrowserEnvironment(RecordCompletion, 0, nullptr, nullptr, noOptions), E_OUTOFMEMORY);
  }
  EXPECT_EQ(g_createEnvironmentWithOptions.bound, nullptr) << "nothing was bound";
  EXPECT_EQ(GetModuleHandleW(L"WebView2Loader.dll"), nullptr) << "nothing was loaded";

  StandInForTheLoader();
  {
    ProcessHeap::ScopedFailures noMemory(1);
    EXPECT_EQ(CreateBrowserEnvironment(RecordCompletion, 0, nullptr, nullptr, noOptions), E_OUTOFMEMORY);
  }
  EXPECT_EQ(request.calls, 0);
}

}  // namespace
