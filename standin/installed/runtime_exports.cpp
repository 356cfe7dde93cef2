// EmbeddedBrowserWebView.dll: the stand-in as an installed WebView2 Runtime. Microsoft's loader
// finds it as <version folder>\EBWebView\x86\EmbeddedBrowserWebView.dll and calls its one export
// (runtime.def names it plain). The version it reports comes from the DLL's version resource or
// the folder's name, both the loader's to read.
//
// There is deliberately no DllCanUnloadNow: the loader would free the DLL right after the export
// returns, and the completion still waiting in the message loop would run unloaded code.

#include <windows.h>

#include "base/com_ref.h"
#include "base/journal.h"
#include "base/text.h"
#include "environment_request.h"
#include "webview2/webview2.h"

extern "C" {

// `always` is 1 from every loader seen; `folderRoute` is 1 when the loader found the runtime by a
// folder (the environment variable, policy or the caller's argument), 0 by the installed
// runtimes' registry key. The user data folder is the caller's, or null for the runtime's
// default. No folder is passed: the runtime's files are the ones beside this module. stdcall,
// 20 bytes of arguments popped by the callee.
HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    UINT32 always, UINT32 folderRoute, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler) {
  Journalf("CreateWebViewEnvironmentWithOptionsInternal %u %s user data \"%s\" options %s",
           static_cast<unsigned>(always), folderRoute ? "folder" : "registry",
           userDataFolder ? ToUtf8(userDataFolder).c_str() : "", environmentOptions ? "given" : "none");
  return RequestEnvironment(environmentOptions, environmentCreatedHandler);
}

}  // extern "C"
