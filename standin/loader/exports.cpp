// The five functions of WebView2Loader.dll, exported by plain name (loader.def).

#include <windows.h>

#include <cwctype>
#include <string>
#include <vector>

#include "base/journal.h"
#include "base/text.h"
#include "environment.h"
#include "environment_request.h"
#include "knobs.h"
#include "webview2/webview2.h"

namespace {

// What AvailableVersion answers when WEBVIEW2_STANDIN_FAIL is runtime.
const HRESULT kNoRuntime = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

// "138.0.3351.48" and the like: the numbers, or false when the text is no version.
bool ParseVersion(const wchar_t* text, std::vector<unsigned long long>* parts) {
  std::wstring version(text);
  // A channel name after the numbers ("120.0.1.2 beta") does not count.
  const size_t space = version.find(L' ');
  if (space != std::wstring::npos) version.resize(space);
  if (version.empty()) return false;
  // Parts are appended to the caller's vector. Every part needs at least one digit, so "", "1.",
  // ".1" and "1..2" are rejected, and a leading space truncates the text to nothing, which fails
  // too.
  unsigned long long part = 0;
  bool digits = false;
  for (wchar_t c : version) {
    if (c == L'.') {
      if (!digits) return false;
      parts->push_back(part);
      part = 0;
      digits = false;
    } else if (c >= L'0' && c <= L'9') {
      part = part * 10 + static_cast<unsigned long long>(c - L'0');
      digits = true;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  parts->push_back(part);
  return true;
}

HRESULT AvailableVersion(LPWSTR* versionInfo) {
  // The out pointer is cleared first, so it is null on every failure after this check.
  if (!versionInfo) return E_POINTER;
  *versionInfo = nullptr;
  if (StepToFail() == FailStep::kRuntime) return kNoRuntime;
  return HandOutText(kStandInBrowserVersion, versionInfo);
}

}  // namespace

extern "C" {

HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browserExecutableFolder, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler) {
  Journalf("CreateCoreWebView2EnvironmentWithOptions folder \"%s\" user data \"%s\" options %s",
           browserExecutableFolder ? ToUtf8(browserExecutableFolder).c_str() : "",
           userDataFolder ? ToUtf8(userDataFolder).c_str() : "", environmentOptions ? "given" : "none");
  // Both folders are only journaled; the environment is made from the options and the completion
  // handler alone.
  return RequestEnvironment(environmentOptions, environmentCreatedHandler);
}

HRESULT STDAPICALLTYPE
CreateCoreWebView2Environment(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler) {
  // The same request with no folders and no options.
  return CreateCoreWebView2EnvironmentWithOptions(nullptr, nullptr, nullptr, environmentCreatedHandler);
}

HRESULT STDAPICALLTYPE GetAvailableCoreWebView2BrowserVersionString(PCWSTR, LPWSTR* versionInfo) {
  Journalf("GetAvailableCoreWebView2BrowserVersionString");
  return AvailableVersion(versionInfo);
}

HRESULT STDAPICALLTYPE GetAvailableCoreWebView2BrowserVersionStringWithOptions(PCWSTR, ICoreWebView2EnvironmentOptions*,
                                                                               LPWSTR* versionInfo) {
  Journalf("GetAvailableCoreWebView2BrowserVersionStringWithOptions");
  return AvailableVersion(versionInfo);
}

HRESULT STDAPICALLTYPE CompareBrowserVersions(PCWSTR version1, PCWSTR version2, int* result) {
  Journalf("CompareBrowserVersions");
  // A null text or a null result pointer is refused before anything is parsed.
  if (!version1 || !version2 || !result) return E_POINTER;
  std::vector<unsigned long long> first, second;
  // Either text failing to parse refuses the comparison, and *result is left untouched.
  if (!ParseVersion(version1, &first) || !ParseVersion(version2, &second)) return E_INVALIDARG;
  // Missing parts count as zero: "138" equals "138.0.0.0".
  const size_t count = first.size() > second.size() ? first.size() : second.size();
  first.resize(count, 0);
  second.resize(count, 0);
  *result = first < second ? -1 : (second < first ? 1 : 0);
  return S_OK;
}

}  // extern "C"
