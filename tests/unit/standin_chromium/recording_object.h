/*
 * An IDispatch for tests whose references CountedObject counts and which records each Invoke for
 * the test to read afterwards. GetIDsOfNames gives the four method names DISPIDs 1 to 4, matched
 * case-sensitively and only on the first name, and Invoke picks its answer by that id.
 */
#pragma once

// A host object for the Chromium engine's tests.

#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

#include "support/counted_object.h"

// echo(...) answers its first argument and records what arrived; fail() fails through an
// exception; nothing() answers no value; self() answers an object.
class RecordingObject : public CountedObject<IDispatch> {
 public:
  RecordingObject() : CountedObject({IidText::IDispatch}) {}

  std::vector<VARTYPE> types;  // as in DISPPARAMS: reversed
  std::vector<std::wstring> texts;
  WORD flags = 0;

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) override {
    static const wchar_t* const kNames[] = {L"echo", L"fail", L"nothing", L"self"};
    for (DISPID i = 0; i < 4; ++i) {
      if (std::wstring(names[0]) == kNames[i]) {
        *ids = i + 1;
        return S_OK;
      }
    }
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD callFlags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT*) override {
    flags = callFlags;
    types.clear();
    texts.clear();
    for (UINT i = 0; i < params->cArgs; ++i) {
      VARIANT text;
      VariantInit(&text);
      types.push_back(V_VT(&params->rgvarg[i]));
      // Each argument's type and text are kept in DISPPARAMS order, last argument first; an
      // argument that cannot become a BSTR is recorded as ?.
      texts.push_back(SUCCEEDED(VariantChangeType(&text, &params->rgvarg[i], 0, VT_BSTR)) ? V_BSTR(&text) : L"?");
      VariantClear(&text);
    }
    switch (id) {
      case 1:
        // The first argument sits last in rgvarg.
        if (params->cArgs > 0) VariantCopy(result, &params->rgvarg[params->cArgs - 1]);
        return S_OK;
      case 2:
        exception->scode = E_ACCESSDENIED;
        return DISP_E_EXCEPTION;
      case 3:
        return S_OK;
      default:
        // Any other id, self among them, answers this object with an added reference that the
        // caller must release.
        V_VT(result) = VT_DISPATCH;
        V_DISPATCH(result) = this;
        AddRef();
        return S_OK;
    }
  }
};

