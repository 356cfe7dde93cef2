/*
 * Answers a page script's call on a published host object. The request is a JSON body naming the
 * object and, optionally, a method and its arguments. Without a method, the answer only says
 * whether find knows the name. With one, the method's DISPID is looked up and the arguments are
 * converted to VARIANTs in reverse order. The method is then invoked and its result converted back
 * to JSON. Every failure comes back as an object with the HRESULT, as a signed number, and a
 * message.
 */
#include "engine/chromium/host_call.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/com_ref.h"
#include "base/text.h"

namespace {

Json Failure(HRESULT error, const char* message) {
  // Casting through int32 makes failures negative: E_INVALIDARG (0x80070057) becomes -2147024809.
  return Json::Object({{"error", static_cast<double>(static_cast<std::int32_t>(error))}, {"message", message}});
}

// One argument as JScript would pass it; false for what JScript would pass as an object.
bool ToVariant(const Json& value, VARIANT* out) {
  VariantInit(out);
  switch (value.kind()) {
    case Json::Kind::kNull:
      out->vt = VT_NULL;
      return true;
    case Json::Kind::kBool:
      out->vt = VT_BOOL;
      out->boolVal = value.Bool() ? VARIANT_TRUE : VARIANT_FALSE;
      return true;
    case Json::Kind::kNumber: {
      const double number = value.Number();
      // Whole numbers within 32-bit range become VT_I4 and others VT_R8: 3 gives VT_I4, while 3.5
      // and 3e10 give VT_R8.
      if (number == std::floor(number) && number >= INT_MIN && number <= INT_MAX) {
        out->vt = VT_I4;
        out->lVal = static_cast<LONG>(number);
      } else {
        out->vt = VT_R8;
        out->dblVal = number;
      }
      return true;
    }
    case Json::Kind::kString: {
      const std::wstring text = FromUtf8(value.String());
      out->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
      // On allocation failure vt stays VT_EMPTY from VariantInit, so clearing the slot later frees
      // nothing.
      if (!out->bstrVal) return false;
      out->vt = VT_BSTR;
      return true;
    }
    // Arrays and objects land here.
    default:
      return false;
  }
}

// The result as page script sees it; false for what cannot cross as a value.
bool FromVariant(const VARIANT& value, Json* out) {
  VARIANT plain;
  VariantInit(&plain);
  // VariantCopyInd follows a VT_BYREF to the value it points at, so the switch sees the base type.
  if (FAILED(VariantCopyInd(&plain, const_cast<VARIANT*>(&value)))) return false;  // only read
  bool converted = true;
  switch (plain.vt) {
    case VT_EMPTY:  // the caller leaves "result" out: undefined
    case VT_NULL:
      *out = Json();
      break;
    case VT_BOOL:
      *out = Json(plain.boolVal != VARIANT_FALSE);
      break;
    case VT_BSTR:
      *out = Json(ToUtf8(std::wstring(plain.bstrVal ? plain.bstrVal : L"", SysStringLen(plain.bstrVal))));
      break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
    case VT_RECORD:
      converted = false;
      break;
    default:
      // Other scalar types (integers, dates and the like) are converted to double in place; arrays
      // and whatever VariantChangeType refuses fail.
      if (plain.vt & VT_ARRAY) {
        converted = false;
      } else if (SUCCEEDED(VariantChangeType(&plain, &plain, 0, VT_R8))) {
        *out = Json(plain.dblVal);
      } else {
        converted = false;
      }
  }
  VariantClear(&plain);
  return converted;
}

}  // namespace

Json AnswerHostCall(const std::string& body, const std::function<IDispatch*(const std::wstring&)>& find) {
  const std::optional<Json> parsed = Json::Parse(body);
  if (!parsed) return Failure(E_INVALIDARG, "malformed host object request");
  const Json& request = *parsed;
  if (request["name"].kind() != Json::Kind::kString) return Failure(E_INVALIDARG, "no host object named");
  IDispatch* object = find(FromUtf8(request["name"].String()));
  // The probe form answers {"result": true} or {"result": false}.
  if (!request.Has("method")) return Json::Object({{"result", object != nullptr}});
  if (!object) return Failure(DISP_E_UNKNOWNNAME, "no host object of that name is published");
  if (request["method"].kind() != Json::Kind::kString) return Failure(E_INVALIDARG, "no method named");

  std::wstring method = FromUtf8(request["method"].String());
  // GetIDsOfNames takes non-const name pointers; this one points into method, which outlives the
  // call.
  LPOLESTR names[] = {&method[0]};
  DISPID id = DISPID_UNKNOWN;
  // The object may go away inside Invoke (the host may end the view): hold it for the call.
  const Ref<IDispatch> held(object);
  HRESULT result = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  Json answer;
  if (FAILED(result)) {
    answer = Failure(result, "the host object has no such method");
  } else {
    const std::vector<Json>& args = request["args"].Items();
    // IDispatch takes arguments last-first: args [a, b, c] fill reversed as [c, b, a]. The loop
    // goes on after a failure, so every slot is initialised before the cleanup clears them all.
    std::vector<VARIANT> reversed(args.size());
    bool passed = true;
    for (size_t i = 0; i < args.size(); ++i) {
      if (!ToVariant(args[i], &reversed[args.size() - 1 - i])) passed = false;
    }
    if (!passed) {
      answer = Failure(DISP_E_TYPEMISMATCH, "only numbers, strings, booleans and null reach a host object");
    } else {
      // No named arguments, as a plain DISPATCH_METHOD call needs.
      DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
      VARIANT value;
      VariantInit(&value);
      EXCEPINFO exception{};
      UINT badArgument = 0;
      result =
          object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &value, &exception, &badArgument);
      // A deferred fill-in completes the EXCEPINFO. A failing scode then replaces
      // DISP_E_EXCEPTION, so the script sees the method's own error code.
      if (result == DISP_E_EXCEPTION && exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
      if (result == DISP_E_EXCEPTION && FAILED(exception.scode)) result = exception.scode;
      SysFreeString(exception.bstrSource);
      SysFreeString(exception.bstrDescription);
      SysFreeString(exception.bstrHelpFile);
      Json converted;
      if (FAILED(result)) {
        answer = Failure(result, "the host object's method failed");
      } else if (!FromVariant(value, &converted)) {
        answer = Failure(DISP_E_TYPEMISMATCH, "the result cannot cross into page script");
      } else {
        answer = Json::Object();
        // A VT_EMPTY result leaves "result" out, which script reads as undefined; VT_NULL gives
        // null.
        if (value.vt != VT_EMPTY) answer.Set("result", converted);
      }
      VariantClear(&value);
    }
    // This cleanup also runs when conversion failed and Invoke never ran, freeing any BSTRs
    // already made.
    for (VARIANT& argument : reversed) VariantClear(&argument);
  }
  return answer;
}
