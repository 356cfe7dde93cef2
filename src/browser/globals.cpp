/*
 * Keeps the main window and the three browser wrappers as process-wide pointers, which InitGlobals
 * creates together and DestroyGlobals deletes together. GlobalsExist tests only the controller
 * pointer.
 */
#include "browser/globals.h"

HWND g_mainWindow = nullptr;
ControllerWrapper* g_controller = nullptr;
WebViewWrapper* g_webView = nullptr;
ScriptHostWrapper* g_scriptHost = nullptr;

void InitGlobals() {
  g_controller = new ControllerWrapper();
  g_webView = new WebViewWrapper();
  g_scriptHost = new ScriptHostWrapper();
}

bool GlobalsExist() { return g_controller != nullptr; }

void DestroyGlobals() {
  delete g_controller;
  g_controller = nullptr;
  delete g_webView;
  g_webView = nullptr;
  delete g_scriptHost;
  g_scriptHost = nullptr;
}

void OnMainWindowSizeChanged(HWND window) {
  // This does no sizing until OnControllerCreated has filled the controller, and none once
  // shutdown has deleted it.
  if (!GlobalsExist() || g_controller->Get() == nullptr) return;
  RECT client{};
  GetClientRect(window, &client);
  g_controller->put_Bounds(0, 0, client.right - client.left, client.bottom - client.top);
}
