#pragma once

// Page script reaches the host's objects synchronously: the projection in every document turns
// chrome.webview.hostObjects.sync.NAME.method(args) into a synchronous request, which the engine
// answers here, on the view's thread, from the host object's IDispatch. The host sees what the
// JScript engine would give it: GetIDsOfNames, then Invoke with DISPATCH_METHOD and the arguments
// in reverse order, integral numbers as VT_I4, other numbers as VT_R8, strings as VT_BSTR and
// booleans as VT_BOOL.

#include <oaidl.h>

#include <functional>
#include <string>

#include "engine/json.h"

// The request's body, JSON: {"name": NAME} asks whether NAME is published; {"name": NAME,
// "method": METHOD, "args": [...]} calls it. find answers the published object or null (borrowed).
// Answers {"result": value} (no member for undefined) or {"error": HRESULT, "message": text}, also
// for a body that is no such request.
Json AnswerHostCall(const std::string& body, const std::function<IDispatch*(const std::wstring&)>& find);
