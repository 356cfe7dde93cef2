/*
 * Gives the page's script objects their IDispatch behaviour. GetIDsOfNames maps a name to a DISPID
 * through the subclass's Members table. Invoke passes each access to the subclass's Call, except a
 * plain read of a method member, which returns a MethodReference that calls the method later. No
 * type information is offered, so the script engine binds every member by name. Free helpers read
 * script-order arguments and fill result VARIANTs.
 */
#include "engine/builtin/script_object.h"

HRESULT STDMETHODCALLTYPE ScriptObject::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ScriptObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  // No type library exists, so callers must use GetIDsOfNames and Invoke.
  return E_NOTIMPL;
}

namespace {

// obj.method read as a value (`if (window.addEventListener)`, `var f = obj.method`): calling it
// calls the method.
class MethodReference : public ScriptObject {
 public:
  // owner_ is a counted reference, so the method can still be called after the script drops the
  // owner.
  MethodReference(const ScriptLinkPtr& link, ScriptObject* owner, DISPID id)
      : ScriptObject(link), owner_(owner), id_(id) {}

 private:
  const Member* Members(size_t& count) const override {
    count = 0;
    return nullptr;
  }
  HRESULT Call(DISPID id, WORD flags, const DISPPARAMS& params, VARIANT* result) override {
    // Only a call of the value itself, as in f(), is accepted. Reading or assigning through the
    // reference fails.
    if (id != DISPID_VALUE || !(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
    // The call goes through the owner's Invoke with the method flag, so it passes the same link
    // check and reaches the owner's Call.
    return owner_->Invoke(id_, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, const_cast<DISPPARAMS*>(&params), result,
                          nullptr, nullptr);
  }

  Ref<ScriptObject> owner_;
  const DISPID id_;
};

}  // namespace

const ScriptObject::Member* ScriptObject::MemberById(DISPID id) const {
  size_t count = 0;
  const Member* members = Members(count);
  for (size_t i = 0; i < count; ++i) {
    if (members[i].id == id) return &members[i];
  }
  return nullptr;
}

DISPID ScriptObject::MemberId(const std::wstring& name) {
  size_t count = 0;
  const Member* members = Members(count);
  for (size_t i = 0; i < count; ++i) {
    // Names match case-sensitively, and the first entry with a matching name wins.
    if (name == members[i].name) return members[i].id;
  }
  return DISPID_UNKNOWN;
}

HRESULT STDMETHODCALLTYPE ScriptObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (names == nullptr || ids == nullptr) return E_POINTER;
  HRESULT result = S_OK;
  for (UINT i = 0; i < count; ++i) {
    // Only names[0], the member, is resolved. Any further names would be named-argument names,
    // which are not supported, so they get DISPID_UNKNOWN and the whole call returns
    // DISP_E_UNKNOWNNAME.
    ids[i] = i == 0 && names[0] ? MemberId(names[0]) : DISPID_UNKNOWN;
    if (ids[i] == DISPID_UNKNOWN) result = DISP_E_UNKNOWNNAME;
  }
  return result;
}

HRESULT STDMETHODCALLTYPE ScriptObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                               EXCEPINFO*, UINT*) {
  // Once the session empties the link, every access fails, including calls through a kept
  // MethodReference.
  if (Page() == nullptr) return E_ACCESSDENIED;  // the document is gone
  DISPPARAMS none{};
  // ignored takes the result when the caller passes none, so Call and ReturnObject always have a
  // VARIANT to write into.
  VARIANT ignored;
  VariantInit(&ignored);
  const Member* member = MemberById(id);
  // Only a plain get of a method member takes this path. The new MethodReference's single
  // reference goes into the result.
  if (member && member->method && !(flags & DISPATCH_METHOD) && !IsPut(flags)) {
    return ReturnObject(result ? result : &ignored, new MethodReference(link_, this, id));
  }
  const HRESULT hr = Call(id, flags, params ? *params : none, result ? result : &ignored);
  VariantClear(&ignored);
  return hr;
}

const VARIANT* Argument(const DISPPARAMS& params, UINT index) {
  if (index >= params.cArgs) return nullptr;
  // DISPPARAMS stores arguments last-first: with 3 arguments, index 0 reads rgvarg[2]. One level
  // of a by-reference VARIANT is followed.
  const VARIANT* value = &params.rgvarg[params.cArgs - 1 - index];
  if (V_VT(value) == (VT_BYREF | VT_VARIANT)) value = V_VARIANTREF(value);
  return value;
}

std::wstring VariantText(const VARIANT* value) {
  if (value == nullptr || V_VT(value) == VT_EMPTY || V_VT(value) == VT_NULL) return std::wstring();
  // The length comes from SysStringLen, so embedded nulls survive. A null BSTR reads as empty.
  if (V_VT(value) == VT_BSTR) return V_BSTR(value) ? std::wstring(V_BSTR(value), SysStringLen(V_BSTR(value))) : L"";
  VARIANT text;
  VariantInit(&text);
  std::wstring out;
  // Locale-neutral, so numbers read as script writes them.
  if (SUCCEEDED(VariantChangeTypeEx(&text, const_cast<VARIANT*>(value),
                                    MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT),
                                    VARIANT_ALPHABOOL, VT_BSTR)) &&
      V_BSTR(&text)) {
    // A failed conversion leaves the text empty.
    out.assign(V_BSTR(&text), SysStringLen(V_BSTR(&text)));
  }
  VariantClear(&text);
  return out;
}

bool IsPut(WORD flags) { return (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0; }

HRESULT ReturnText(VARIANT* result, const std::wstring& text) {
  // Whatever result held before is overwritten, not cleared.
  V_VT(result) = VT_BSTR;
  V_BSTR(result) = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return V_BSTR(result) ? S_OK : E_OUTOFMEMORY;
}

HRESULT ReturnNumber(VARIANT* result, LONG number) {
  V_VT(result) = VT_I4;
  V_I4(result) = number;
  return S_OK;
}

HRESULT ReturnObject(VARIANT* result, IDispatch* object) {
  // A null object becomes script null instead of an error.
  if (object == nullptr) {
    V_VT(result) = VT_NULL;
    return S_OK;
  }
  V_VT(result) = VT_DISPATCH;
  V_DISPATCH(result) = object;
  return S_OK;
}
