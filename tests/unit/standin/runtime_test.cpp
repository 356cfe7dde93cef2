// The installed-runtime face, EmbeddedBrowserWebView.dll: its export table and version resource,
// and the runtime as Microsoft's own loader finds and drives it in this process: by the folder
// routes and the registry route, retrying from inside a failed completion.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/windows_path.h"
#include "unit/standin/host.h"

namespace {

constexpr wchar_t kClientStateKey[] =
    L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
// The loader of each machine type looks in its own folder; the tests see the build's.
const wchar_t* const kRuntimeFile = sizeof(void*) == 4 ? L"EBWebView\\x86\\EmbeddedBrowserWebView.dll"
                                                       : L"EBWebView\\x64\\EmbeddedBrowserWebView.dll";

std::wstring PathFromEnvironment(const char* variable) {
  char path[MAX_PATH * 2] = "";
  if (GetEnvironmentVariableA(variable, path, sizeof(path)) == 0) return std::wstring();
  return WindowsPath(path);
}

// The build's runtime folder, named by its version.
std::wstring RuntimeFolder() { return PathFromEnvironment("STANDIN_RUNTIME_FOLDER"); }

// A copy of the runtime in a folder of the name given, under the temporary folder.
std::wstring CopyOfRuntime(const std::wstring& name) {
  wchar_t temp[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, temp);
  const std::wstring root = std::wstring(temp) + L"standin-runtime-" + std::to_wstring(GetCurrentProcessId());
  const std::wstring folder = root + L"\\" + name;
  const std::wstring file = folder + L"\\" + kRuntimeFile;
  for (const std::wstring& part : {root, folder, folder + L"\\EBWebView", file.substr(0, file.rfind(L'\\'))})
    CreateDirectoryW(part.c_str(), nullptr);
  EXPECT_TRUE(CopyFileW((RuntimeFolder() + L"\\" + kRuntimeFile).c_str(), file.c_str(), FALSE));
  return folder;
}

// Points the installed runtimes' key (HKLM, 32-bit view) at a folder, or removes the value (null),
// for the duration of a scope; what was there before comes back.
class ScopedInstalledRuntime {
 public:
  explicit ScopedInstalledRuntime(const wchar_t* folder) {
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, kClientStateKey, 0, nullptr, 0, KEY_READ | KEY_WRITE | KEY_WOW64_32KEY,
                    nullptr, &key_, nullptr);
    wchar_t old[MAX_PATH * 2];
    DWORD size = sizeof(old);
    hadOld_ = RegGetValueW(key_, nullptr, L"EBWebView", RRF_RT_REG_SZ, nullptr, old, &size) == ERROR_SUCCESS;
    if (hadOld_) old_ = old;
    Set(folder);
  }
  ~ScopedInstalledRuntime() {
    Set(hadOld_ ? old_.c_str() : nullptr);
    RegCloseKey(key_);
  }

 private:
  void Set(const wchar_t* folder) {
    if (!folder) {
      RegDeleteValueW(key_, L"EBWebView");
      return;
    }
    RegSetValueExW(key_, L"EBWebView", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder),
                   static_cast<DWORD>((wcslen(folder) + 1) * sizeof(wchar_t)));
  }

  HKEY key_ = nullptr;
  bool hadOld_ = false;
  std::wstring old_;
};

// Microsoft's x86 loader, named by the build; tests that need it skip, saying why, without it.
struct MicrosoftLoader {
  HMODULE module = nullptr;
  Loader::CreateWithOptions createWithOptions = nullptr;
  Loader::VersionString versionString = nullptr;
};

const MicrosoftLoader& TheMicrosoftLoader() {
  static const MicrosoftLoader loader = [] {
    MicrosoftLoader loaded;
    const std::wstring path = PathFromEnvironment("MICROSOFT_LOADER");
    if (path.empty()) return loaded;
    loaded.module = LoadLibraryW(path.c_str());
    EXPECT_NE(loaded.module, nullptr) << Narrow(path) << ": error " << GetLastError();
    if (!loaded.module) return loaded;
    loaded.createWithOptions = reinterpret_cast<Loader::CreateWithOptions>(
        reinterpret_cast<void*>(GetProcAddress(loaded.module, "CreateCoreWebView2EnvironmentWithOptions")));
    loaded.versionString = reinterpret_cast<Loader::VersionString>(
        reinterpret_cast<void*>(GetProcAddress(loaded.module, "GetAvailableCoreWebView2BrowserVersionString")));
    return loaded;
  }();
  return loader;
}

int CountLines(const std::string& start) {
  int count = 0;
  for (const std::string& line : JournalLines()) count += line.find(start) != std::string::npos;
  return count;
}

// Options as a caller leaves them with the loader: held by the caller only during its call. Any
// use once the last reference went back is counted: that is a freed object on a real host.
class CallerOptions : public CountedObject<ICoreWebView2EnvironmentOptions> {
 public:
  using Base = CountedObject<ICoreWebView2EnvironmentOptions>;
  CallerOptions() : Base({IidText::ICoreWebView2EnvironmentOptions}) {}
  int usesAfterRelease = 0;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    Touch();
    return Base::QueryInterface(id, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    Touch();
    held_ = true;
    return Base::AddRef();
  }
  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* v) override { return Empty(v); }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* v) override { return Empty(v); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* v) override { return Empty(v); }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* v) override {
    Touch();
    *v = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override { return E_NOTIMPL; }

 private:
  void Touch() {
    if (held_ && references() == 0) ++usesAfterRelease;
  }
  HRESULT Empty(LPWSTR* value) {
    Touch();
    *value = static_cast<LPWSTR>(CoTaskMemAlloc(sizeof(wchar_t)));
    (*value)[0] = L'\0';
    return S_OK;
  }
  bool held_ = false;
};

using EnvironmentHandler = TestHandler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>;

TEST(RuntimeFace, ExportsOneFunctionByPlainNameWithoutDllCanUnloadNowAndCarriesItsVersion) {
  const std::wstring file = RuntimeFolder() + L"\\" + kRuntimeFile;
  ASSERT_FALSE(RuntimeFolder().empty()) << "STANDIN_RUNTIME_FOLDER is not set";
  EXPECT_EQ(RuntimeFolder().substr(RuntimeFolder().find_last_of(L"\\/") + 1), L"138.0.3351.48");
  const HMODULE module = LoadLibraryW(file.c_str());
  ASSERT_NE(module, nullptr) << Narrow(file) << ": error " << GetLastError();
  EXPECT_NE(GetProcAddress(module, "CreateWebViewEnvironmentWithOptionsInternal"), nullptr);
  // The loader would free the DLL as soon as the export returned, and lose the completion.
  EXPECT_EQ(GetProcAddress(module, "DllCanUnloadNow"), nullptr);
  FreeLibrary(module);

  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), nullptr);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(file.c_str(), 0, size, info.data()));
  wchar_t* version = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
                             reinterpret_cast<void**>(&version), &length));
  EXPECT_EQ(std::wstring(version), L"138.0.3351.48");
}

// With Microsoft's loader in this process, on a single-threaded apartment.
class ThroughMicrosoftLoader : public testing::Test {
 protected:
  void SetUp() override {
    if (sizeof(void*) != 4) GTEST_SKIP() << "Microsoft's WebView2 loader is a 32-bit DLL: the i686 build runs these";
    if (!TheMicrosoftLoader().module) {
      GTEST_SKIP() << "Microsoft's loader is not named (MICROSOFT_LOADER, from the build's "
                      "WEBVIEW2_RELEASE_LOADER_DLL): the installed runtime is not driven through it";
    }
    ASSERT_NE(TheMicrosoftLoader().createWithOptions, nullptr);
    comReady_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  }
  void TearDown() override {
    if (comReady_) CoUninitialize();
  }

  std::wstring AvailableVersion(PCWSTR folder, HRESULT* result) {
    LPWSTR version = nullptr;
    *result = TheMicrosoftLoader().versionString(folder, &version);
    return version ? TextOf(version) : std::wstring();
  }

  // No knobs and no route of the environment's or the registry's but those a test sets.
  ScopedVariable noFolder_{L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", nullptr};
  ScopedVariable noFailure_{L"WEBVIEW2_STANDIN_FAIL", nullptr};
  ScopedInstalledRuntime noInstall_{nullptr};
  bool comReady_ = false;
};

TEST_F(ThroughMicrosoftLoader, TheVersionIsTheResourcesByAFolderAndTheFoldersNameByTheRegistry) {
  const std::wstring renamed = CopyOfRuntime(L"139.1.2.3");
  const std::wstring tooOld = CopyOfRuntime(L"86.0.615.9");
  HRESULT result = E_UNEXPECTED;
  EXPECT_EQ(AvailableVersion(nullptr, &result), L"");
  EXPECT_EQ(result, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) << "nothing installed, nothing named";

  EXPECT_EQ(AvailableVersion(renamed.c_str(), &result), L"138.0.3351.48") << "the caller's folder";
  EXPECT_EQ(result, S_OK);
  {
    ScopedVariable folder(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", renamed.c_str());
    EXPECT_EQ(AvailableVersion(nullptr, &result), L"138.0.3351.48") << "the environment's folder";
    EXPECT_EQ(result, S_OK);
  }
  {
    ScopedInstalledRuntime installed(renamed.c_str());
    EXPECT_EQ(AvailableVersion(nullptr, &result), L"139.1.2.3") << "installed";
    EXPECT_EQ(result, S_OK);
  }
  {
    // The first route that names a folder wins, even one without a runtime.
    ScopedInstalledRuntime installed(renamed.c_str());
    ScopedVariable folder(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", (renamed + L"\\EBWebView").c_str());
    AvailableVersion(nullptr, &result);
    EXPECT_EQ(result, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) << "a named folder without a runtime";
  }
  {
    ScopedInstalledRuntime installed(tooOld.c_str());
    AvailableVersion(nullptr, &result);
    EXPECT_EQ(result, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) << "a runtime older than 86.0.616.0 is skipped";
  }
}

TEST_F(ThroughMicrosoftLoader, EachRouteReachesTheExportAndTheEnvironmentArrivesThroughTheLoop) {
  const struct {
    const char* name;
    bool byVariable;
    bool installed;
    const wchar_t* userData;
    std::string call;
  } routes[] = {
      {"environment", true, false, L"C:\\user-data",
       "CreateWebViewEnvironmentWithOptionsInternal 1 folder user data \"C:\\user-data\" options given"},
      {"registry", false, true, nullptr,
       "CreateWebViewEnvironmentWithOptionsInternal 1 registry user data \"\" options given"},
  };
  for (const auto& route : routes) {
    SCOPED_TRACE(route.name);
    const std::wstring folder = RuntimeFolder();
    ScopedVariable variable(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", route.byVariable ? folder.c_str() : nullptr);
    ScopedInstalledRuntime installed(route.installed ? folder.c_str() : nullptr);
    CallerOptions options;
    EnvironmentHandler handler(IidText::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler);
    ComPtr<ICoreWebView2Environment> environment;
    HRESULT reported = E_UNEXPECTED;
    handler.onInvoke = [&](HRESULT error, ICoreWebView2Environment* made) {
      reported = error;
      environment = made;
    };
    const int calls = CountLines(route.call);
    options.AddRef();
    {
      InsideCall inside;
      ASSERT_EQ(TheMicrosoftLoader().createWithOptions(nullptr, route.userData, &options, &handler), S_OK);
    }
    options.Release();
    EXPECT_EQ(CountLines(route.call), calls + 1);
    EXPECT_NE(GetModuleHandleW(L"EmbeddedBrowserWebView.dll"), nullptr) << "still loaded while the work waits";
    ASSERT_TRUE(PumpUntil([&] { return handler.invoked > 0; }));
    EXPECT_FALSE(handler.invokedInsideCall);
    EXPECT_EQ(reported, S_OK);
    ASSERT_TRUE(environment);
    LPWSTR version = nullptr;
    ASSERT_EQ(environment->get_BrowserVersionString(&version), S_OK);
    EXPECT_EQ(TextOf(version), L"138.0.3351.48");
    environment.Reset();
    PumpUntil([&] { return handler.references() == 0 && options.references() == 0; }, 1000);
    EXPECT_EQ(handler.references(), 0);
    EXPECT_EQ(options.references(), 0);
    EXPECT_EQ(options.usesAfterRelease, 0);
  }
}

// The loader answers a failed completion of an installed runtime by calling the export again from
// inside it, with the same options pointer it holds no reference to; the caller sees the second
// failure, once. A runtime named by the variable gets no second call: the caller sees that no
// runtime was found.
TEST_F(ThroughMicrosoftLoader, AFailedCompletionIsRetriedFromInsideItWithTheOptionsStillAlive) {
  const char* const kCall = "CreateWebViewEnvironmentWithOptionsInternal";
  const char* const kCompletes = "environment completes";
  const struct {
    const char* route;
    bool installed;
    HRESULT seen;
    std::vector<std::string> steps;
  } rows[] = {
      {"registry", true, E_FAIL, {kCall, kCompletes, kCall, kCompletes}},
      {"variable", false, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), {kCall, kCompletes}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.route);
    const std::wstring folder = RuntimeFolder();
    ScopedInstalledRuntime installed(row.installed ? folder.c_str() : nullptr);
    ScopedVariable variable(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", row.installed ? nullptr : folder.c_str());
    ScopedVariable fail(L"WEBVIEW2_STANDIN_FAIL", L"environment");
    CallerOptions options;
    EnvironmentHandler handler(IidText::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler);
    HRESULT reported = S_OK;
    ICoreWebView2Environment* received = reinterpret_cast<ICoreWebView2Environment*>(1);
    handler.onInvoke = [&](HRESULT error, ICoreWebView2Environment* made) { reported = error, received = made; };
    const std::vector<std::string>::size_type before = JournalLines().size();
    options.AddRef();
    ASSERT_EQ(TheMicrosoftLoader().createWithOptions(nullptr, nullptr, &options, &handler), S_OK);
    options.Release();
    ASSERT_TRUE(PumpUntil([&] { return handler.invoked > 0; }));
    PumpFor(300);
    EXPECT_EQ(handler.invoked, 1);
    EXPECT_EQ(reported, row.seen);
    EXPECT_EQ(received, nullptr);
    EXPECT_EQ(options.usesAfterRelease, 0) << "the retry read options the runtime had let go";
    EXPECT_EQ(options.references(), 0);
    EXPECT_EQ(handler.references(), 0);

    std::vector<std::string> steps;
    const std::vector<std::string> lines = JournalLines();
    for (auto i = before; i < lines.size(); ++i) {
      for (const char* step : {kCall, kCompletes}) {
        if (lines[i].find(step) != std::string::npos) steps.push_back(step);
      }
    }
    EXPECT_EQ(steps, row.steps);
  }
}

}  // namespace
