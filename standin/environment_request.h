#pragma once

// Environment creation as both faces of the stand-in answer it: the loader stand-in's
// CreateCoreWebView2EnvironmentWithOptions and the installed runtime's export that Microsoft's
// loader calls. The environment arrives later through the calling thread's message loop.

#include <windows.h>

#include "webview2/webview2.h"

// S_OK once the completion is queued; at once HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when the
// knob says no runtime, CO_E_NOTINITIALIZED or RPC_E_CHANGED_MODE outside a single-threaded
// apartment, E_INVALIDARG for a null handler. The handler and the options object are held until
// the completion has returned: a caller may ask again from inside a failed completion with the
// same options pointer, holding no reference of its own (Microsoft's loader does), and may
// re-enter here from inside that completion.
HRESULT RequestEnvironment(ICoreWebView2EnvironmentOptions* options,
                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
