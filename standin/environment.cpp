/*
 * Implements the environment object that hands out controllers. CreateCoreWebView2Controller
 * checks its arguments, holds references to itself and the handler, and posts the work to the
 * calling thread; the posted work builds a Controller on the parent window with the settings kept
 * since construction and passes it, or a failure, to the handler. The browser version is fixed
 * text, NewBrowserVersionAvailable handlers are only added to and removed from their list, and the
 * resource, composition, pointer-info and automation factories answer E_NOTIMPL.
 */
#include "environment.h"

#include "base/dispatcher.h"
#include "base/journal.h"
#include "controller.h"
#include "knobs.h"
#include "runtime_version.h"

// The empty wide literal placed next to the macro's text turns the whole concatenation into a wide
// string literal.
const wchar_t kStandInBrowserVersion[] = L"" STANDIN_RUNTIME_VERSION_TEXT;

namespace {

// Clears the out pointer before failing, so a caller that ignores the HRESULT does not read an
// uninitialised pointer; a null out pointer answers E_POINTER rather than E_NOTIMPL.
template <class T>
HRESULT NotImplemented(T** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return E_NOTIMPL;
}

}  // namespace

Environment::Environment(PageEngineSettings settings)
    : ComObject(
          {IidText::ICoreWebView2Environment, IidText::ICoreWebView2Environment2, IidText::ICoreWebView2Environment3}),
      settings_(std::move(settings)) {
  // The first three interfaces are listed in every case; the fourth is added only when the knob
  // named environment4 is not withheld.
  if (!Withheld(L"environment4")) AlsoAnswer(IidText::ICoreWebView2Environment4);
}

HRESULT Environment::CreateCoreWebView2Controller(HWND parentWindow,
                                                  ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  Journalf("ICoreWebView2Environment::CreateCoreWebView2Controller");
  // The window is checked here for an immediate E_INVALIDARG, and again in the posted work,
  // because it may be destroyed before the message loop runs that work.
  if (!handler || !IsWindow(parentWindow)) return E_INVALIDARG;
  // These references keep the environment and the handler alive until the posted work has run,
  // even if the caller releases its own first.
  Ref<Environment> self(this);
  Ref<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> completion(handler);
  PostToThisThread([self, completion, parentWindow] {
    Ref<Controller> controller;
    // Starting at E_FAIL means that when the failure knob picks the controller step, the handler
    // gets E_FAIL and a null controller.
    HRESULT result = E_FAIL;
    if (StepToFail() != FailStep::kController) {
      result = IsWindow(parentWindow) ? Controller::Create(parentWindow, self->settings_, &controller)
                                      : HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE);
    }
    Journalf("controller completes: 0x%08lx", static_cast<unsigned long>(result));
    // The handler receives a borrowed pointer; the local Ref releases its reference once Invoke
    // returns, so a handler that keeps the controller must AddRef it.
    completion->Invoke(result, controller.get());
  });
  return S_OK;
}

HRESULT Environment::get_BrowserVersionString(LPWSTR* versionInfo) {
  Journalf("ICoreWebView2Environment::get_BrowserVersionString");
  return HandOutText(kStandInBrowserVersion, versionInfo);
}

HRESULT Environment::add_NewBrowserVersionAvailable(ICoreWebView2NewBrowserVersionAvailableEventHandler* handler,
                                                    EventRegistrationToken* token) {
  return newBrowserVersionAvailable_.Add(handler, token);
}

HRESULT Environment::remove_NewBrowserVersionAvailable(EventRegistrationToken token) {
  return newBrowserVersionAvailable_.Remove(token);
}

HRESULT Environment::CreateWebResourceResponse(IStream*, int, LPCWSTR, LPCWSTR,
                                               ICoreWebView2WebResourceResponse** response) {
  Journalf("ICoreWebView2Environment::CreateWebResourceResponse");
  return NotImplemented(response);
}

HRESULT Environment::CreateWebResourceRequest(LPCWSTR, LPCWSTR, IStream*, LPCWSTR,
                                              ICoreWebView2WebResourceRequest** request) {
  Journalf("ICoreWebView2Environment2::CreateWebResourceRequest");
  return NotImplemented(request);
}

HRESULT Environment::CreateCoreWebView2CompositionController(
    HWND, ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler*) {
  Journalf("ICoreWebView2Environment3::CreateCoreWebView2CompositionController");
  // There is no out parameter to clear here, so the call only reports E_NOTIMPL.
  return E_NOTIMPL;
}

HRESULT Environment::CreateCoreWebView2PointerInfo(ICoreWebView2PointerInfo** pointerInfo) {
  Journalf("ICoreWebView2Environment3::CreateCoreWebView2PointerInfo");
  return NotImplemented(pointerInfo);
}

HRESULT Environment::GetAutomationProviderForWindow(HWND, IUnknown** provider) {
  Journalf("ICoreWebView2Environment4::GetAutomationProviderForWindow");
  return NotImplemented(provider);
}
