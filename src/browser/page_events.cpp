/*
 * Brings the browser up through a chain of WebView2 callbacks. The environment asks for a
 * controller, and OnControllerCreated takes the view, subscribes the title and navigation
 * handlers, then navigates home. Every handler except OnFaviconChanged first checks GlobalsExist,
 * so a callback arriving during shutdown touches no deleted wrapper. Completed navigations publish
 * the script host object, while title changes and the runtime version go to the caption.
 */
#include "browser/page_events.h"

#include "browser/caption.h"
#include "browser/globals.h"
#include "webview2/webview2.h"
#include "wrappers/environment_wrappers.h"
#include "wrappers/small_wrappers.h"

namespace {

constexpr char kScriptHostName[] = "TestHost";

// The callbacks pass interface pointers as integers, and this only reinterprets them without
// taking a reference.
IUnknown* AsInterface(ULONG_PTR value) { return reinterpret_cast<IUnknown*>(value); }

}  // namespace

HRESULT STDMETHODCALLTYPE OnEnvironmentCreated(ULONG_PTR, ULONG_PTR, ULONG_PTR environmentValue) {
  if (!GlobalsExist()) return S_OK;
  EnvironmentWrapper environment;
  Environment4Wrapper environment4;
  environment.Set(AsInterface(environmentValue));
  environment.CreateCoreWebView2Controller(g_mainWindow, OnControllerCreated, 0);
  // Only an environment that answers ICoreWebView2Environment4 gives a version string; otherwise
  // the caption stays as it was.
  if (environment.QueryInto(IidText::ICoreWebView2Environment4, environment4) == S_OK) {
    // The version comes as UTF-8; the caption's texts are code page 936.
    SetCaptionText(TextToGbk(environment4.get_BrowserVersionString()));
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE OnControllerCreated(ULONG_PTR, ULONG_PTR, ULONG_PTR controller) {
  if (!GlobalsExist()) return S_OK;
  g_controller->Set(AsInterface(controller));
  g_controller->get_CoreWebView2(*g_webView);
  RECT client{};
  GetClientRect(g_mainWindow, &client);
  // The browser is sized here because every size-changed message before this point was ignored
  // while the controller was empty.
  g_controller->put_Bounds(0, 0, client.right - client.left, client.bottom - client.top);
  g_webView->add_NavigationCompleted(OnNavigationCompleted, 0);
  g_webView->add_DocumentTitleChanged(OnDocumentTitleChanged, 0);
  g_webView->Navigate(kHomePageUrl);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE OnDocumentTitleChanged(ULONG_PTR, ULONG_PTR, ULONG_PTR) {
  if (!GlobalsExist()) return S_OK;
  SetCaptionText(TextToGbk(g_webView->get_DocumentTitle()));
  return S_OK;
}

HRESULT STDMETHODCALLTYPE OnNavigationCompleted(ULONG_PTR, ULONG_PTR, ULONG_PTR argsValue) {
  if (!GlobalsExist()) return S_OK;
  NavigationCompletedArgsWrapper args;
  args.Set(AsInterface(argsValue));
  // Create returns at once once the object exists, so every later navigation hands the same
  // object, with one more reference from Duplicate, to AddHostObjectToScript.
  g_scriptHost->Create(0);
  g_webView->AddHostObjectToScript(kScriptHostName, g_scriptHost->Duplicate());
  WebView15Wrapper view15;
  if (g_webView->QueryInto(IidText::ICoreWebView2_15, view15) == S_OK) {
    view15.add_FaviconChanged(OnFaviconChanged, 0);
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE OnFaviconChanged(ULONG_PTR, ULONG_PTR sender, ULONG_PTR) {
  WebView15Wrapper view15;
  view15.Set(AsInterface(sender));
  return S_OK;
}
