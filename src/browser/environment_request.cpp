/*
 * Starts browser hosting. StartBrowserHosting records the main window, loads the carried loader
 * and builds options for CreateBrowserEnvironment. That function wraps the callback routine in a
 * handler and calls the loader's export through an external-function table entry. The environment
 * arrives later at OnEnvironmentCreated.
 */
#include "browser/environment_request.h"

#include "browser/globals.h"
#include "browser/loader_file.h"
#include "browser/page_events.h"
#include "com/external_function.h"
#include "webview2/webview2.h"
#include "wrappers/options_wrapper.h"

namespace {

// The loader's function as WebView2's SDK publishes it.
using CreateEnvironmentWithOptions = HRESULT(STDMETHODCALLTYPE*)(
    PCWSTR browserExecutableFolder, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

// An optional folder as UTF-16 for the call; null when absent.
WideBuffer OptionalFolder(TextArg folder) {
  // An absent folder gives an empty buffer, so the loader receives null.
  return folder.absent() ? WideBuffer() : TextToWide(folder, kCodePageUtf8);
}

}  // namespace

// Bound by BindExternalFunctionAs on first use, and visible so that a check can stand in for the
// loader.
ExternalFunction g_createEnvironmentWithOptions{kLoaderFileName, "CreateCoreWebView2EnvironmentWithOptions"};

HRESULT CreateBrowserEnvironment(CallbackRoutine routine, ULONG_PTR context, TextArg browserExecutableFolder,
                                 TextArg userDataFolder, const InterfaceHolder& options) {
  const WideBuffer browserFolder = OptionalFolder(browserExecutableFolder);
  const WideBuffer dataFolder = OptionalFolder(userDataFolder);
  const ComRef handler(
      MakeCallbackObject(routine, context, IidText::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler));
  // The handler is made before binding, so a failed allocation never touches the loader.
  if (!handler) return E_OUTOFMEMORY;
  const auto create = BindExternalFunctionAs<CreateEnvironmentWithOptions>(g_createEnvironmentWithOptions);
  // The loader takes its own references to the options and the handler; ours go with this call.
  return create(WideData(browserFolder), WideData(dataFolder),
                static_cast<ICoreWebView2EnvironmentOptions*>(options.Get()),
                reinterpret_cast<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*>(handler.Get()));
}

void StartBrowserHosting(HWND mainWindow) {
  // Every later step works on the globals.
  if (!GlobalsExist()) return;
  g_mainWindow = mainWindow;
  DeployAndLoadLoader(LoaderBytes());
  EnvironmentOptionsWrapper options;
  options.Create();
  // The result is dropped; a failure leaves the window without a browser.
  CreateBrowserEnvironment(OnEnvironmentCreated, 0, nullptr, nullptr, options);
}
