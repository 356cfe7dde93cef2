#include "environment_request.h"

#include <objbase.h>

#include <string>

#include "base/dispatcher.h"
#include "base/journal.h"
#include "base/text.h"
#include "environment.h"
#include "knobs.h"
#include "options_reader.h"

namespace {

const HRESULT kNoRuntime = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

// The runtime wants a single-threaded apartment on the calling thread.
HRESULT CheckApartment() {
  APTTYPE type;
  APTTYPEQUALIFIER qualifier;
  const HRESULT result = CoGetApartmentType(&type, &qualifier);
  if (result == CO_E_NOTINITIALIZED) return CO_E_NOTINITIALIZED;
  if (SUCCEEDED(result) && type == APTTYPE_MTA) return RPC_E_CHANGED_MODE;
  return S_OK;
}

std::wstring JoinArguments(const std::wstring& first, const std::wstring& second) {
  if (first.empty()) return second;
  if (second.empty()) return first;
  return first + L" " + second;
}

}  // namespace

HRESULT RequestEnvironment(ICoreWebView2EnvironmentOptions* options,
                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  if (!handler) return E_INVALIDARG;
  if (StepToFail() == FailStep::kRuntime) {
    Journalf("no runtime: 0x%08lx", static_cast<unsigned long>(kNoRuntime));
    return kNoRuntime;
  }
  if (const HRESULT apartment = CheckApartment(); FAILED(apartment)) return apartment;

  // Read now; the first options pointer stays held, and is read once more as the environment is
  // made. The posted work owns it, so it goes only after the completion has returned.
  EnvironmentOptionsRead read = ReadEnvironmentOptions(options);
  Ref<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> completion(handler);
  PostToThisThread([read, completion]() {
    Ref<Environment> environment;
    HRESULT result = E_FAIL;
    if (StepToFail() != FailStep::kEnvironment) {
      PageEngineSettings settings;
      settings.browserArguments =
          JoinArguments(RereadBrowserArguments(read), EnvironmentText(L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS"));
      Journalf("browser arguments: %s", ToUtf8(settings.browserArguments).c_str());
      environment = MakeObject<Environment>(settings);
      result = S_OK;
    }
    Journalf("environment completes: 0x%08lx", static_cast<unsigned long>(result));
    completion->Invoke(result, environment.get());
  });
  return S_OK;
}
