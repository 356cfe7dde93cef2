/*
 * Builds a hand-made IDispatch object in process-heap memory: a table of plain functions plus a
 * block holding the reference count, the owning ScriptHostWrapper and a context value. Scripts
 * reach it through GetIDsOfNames and Invoke, which forward to the owner's LookupName and Call. The
 * only member is add, which returns the sum of two arguments as a double. The creating wrapper
 * holds one reference, and each copy or Duplicate adds another. When the creating wrapper is
 * destroyed it clears the back pointer, so later script calls get DISP_E_UNKNOWNNAME or
 * DISP_E_MEMBERNOTFOUND instead of reaching the wrapper.
 */
#include "browser/script_host.h"

#include <oleauto.h>

#include <cstring>

#include "com/automation.h"
#include "com/heap.h"
#include "com/unique_handle.h"
#include "webview2/iid_text.h"

namespace {

// The requested identifier's bytes are compared with IUnknown and IDispatch only. Both give the
// same pointer because the object has one table, and the caller releases the reference taken here.
HRESULT STDMETHODCALLTYPE QueryInterface(ScriptHostObject* self, REFIID id, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  const ByteBuffer requested = InterfaceIdBytes(id);
  if (!InterfaceIdEquals(requested, ParseInterfaceId(IidText::IUnknown)) &&
      !InterfaceIdEquals(requested, ParseInterfaceId(IidText::IDispatch))) {
    return E_NOINTERFACE;
  }
  self->routineTable->AddRef(self);
  *object = self;
  return S_OK;
}

ULONG STDMETHODCALLTYPE AddRef(ScriptHostObject* self) {
  return static_cast<ULONG>(InterlockedIncrement(&self->referenceCount));
}

ULONG STDMETHODCALLTYPE Release(ScriptHostObject* self) {
  const LONG count = InterlockedDecrement(&self->referenceCount);
  if (count != 0) return static_cast<ULONG>(count);
  // The table and the object are two separate heap blocks, and both are freed on the last release.
  ProcessHeap::Free(self->routineTable);
  ProcessHeap::Free(self);
  return 0;
}

// No type information is offered, so callers resolve names only through GetIDsOfNames.
HRESULT STDMETHODCALLTYPE GetTypeInfoCount(ScriptHostObject*, UINT*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE GetTypeInfo(ScriptHostObject*, UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE GetIDsOfNames(ScriptHostObject* self, REFIID, LPOLESTR* names, UINT nameCount, LCID,
                                        DISPID* dispatchIds) {
  // Only a lookup of exactly one name is answered; a request that also names parameters gets
  // DISP_E_UNKNOWNNAME.
  if (self->owner == nullptr || nameCount != 1) return DISP_E_UNKNOWNNAME;
  if (names == nullptr || dispatchIds == nullptr) return E_POINTER;
  // The name arrives as UTF-16 and is converted to UTF-8 for the owner's comparison.
  const Utf8Text name = TextFromWide(names[0], kCodePageUtf8);
  return self->owner->LookupName(name, &dispatchIds[0]) ? S_OK : DISP_E_UNKNOWNNAME;
}

struct PositionalArguments {
  UINT count = 0;
  VARIANTARG* values = nullptr;
};

// cArgs counts the named arguments too, and they come first in rgvarg (DISPID_THIS, say, from a
// caller that passes the object): the positional ones are the rest. Parameters whose counts do
// not fit their arrays have none, so nothing is read outside what the caller gave.
PositionalArguments PositionalArgumentsOf(const DISPPARAMS* parameters) {
  if (parameters == nullptr || parameters->cNamedArgs > parameters->cArgs) return {};
  if (parameters->cNamedArgs != 0 && parameters->rgdispidNamedArgs == nullptr) return {};
  if (parameters->cArgs != 0 && parameters->rgvarg == nullptr) return {};
  // Example: cArgs 3 with cNamedArgs 1 gives a count of 2, starting at rgvarg[1].
  const UINT count = parameters->cArgs - parameters->cNamedArgs;
  return {count, count != 0 ? parameters->rgvarg + parameters->cNamedArgs : nullptr};
}

HRESULT STDMETHODCALLTYPE Invoke(ScriptHostObject* self, DISPID dispatchId, REFIID, LCID, WORD flags,
                                 DISPPARAMS* parameters, VARIANT* result, EXCEPINFO*, UINT*) {
  if (self->owner == nullptr) return DISP_E_MEMBERNOTFOUND;
  const PositionalArguments arguments = PositionalArgumentsOf(parameters);
  // The flags arrive as a WORD, and the cast through SHORT sign-extends them, so 0x8001 reaches
  // Call as -32767.
  const LONG signExtendedFlags = static_cast<SHORT>(flags);
  return self->owner->Call(dispatchId, signExtendedFlags, arguments.count, arguments.values, result)
             ? S_OK
             : DISP_E_MEMBERNOTFOUND;
}

}  // namespace

double VariantAsDouble(const VARIANT& value) {
  // Example: a script's VT_I4 3 fails this test and comes back from the conversion as 3.0, while a
  // string that cannot become a number gives 0.0.
  if (V_VT(&value) == VT_R8) return V_R8(&value);
  // Conversions run on copies of our own, so that the caller's VARIANT and whatever it refers to
  // stay as they were; the copies are cleared when they go, which drops any reference they took.
  UniqueVariant copy;
  UniqueVariant converted;
  if (FAILED(CopyVariantIndirect(copy.put(), &value)) ||
      FAILED(ChangeVariantType(converted.put(), copy.addressof(), 0, VT_R8)) || V_VT(converted.addressof()) != VT_R8) {
    return 0.0;
  }
  return V_R8(converted.addressof());
}

ScriptHostWrapper::~ScriptHostWrapper() {
  if (object_ == nullptr) return;
  // Only the wrapper that created the object clears the back pointer. A copy sharing the object
  // drops just its reference and leaves the owner in place.
  if (object_->owner == this) object_->owner = nullptr;
  object_->routineTable->Release(object_);
}

// A copy shares the object and adds a reference, but it does not become the object's owner.
ScriptHostWrapper::ScriptHostWrapper(const ScriptHostWrapper& other) : object_(other.object_) {
  if (object_ != nullptr) object_->routineTable->AddRef(object_);
}

std::unique_ptr<ScriptHostWrapper> ScriptHostWrapper::Clone() const { return std::make_unique<ScriptHostWrapper>(*this); }

bool ScriptHostWrapper::LookupName(TextArg name, DISPID* dispatchId) {
  // The comparison is exact and case-sensitive, so "Add" is unknown.
  if (std::strcmp(name.c_str(), "add") != 0) return false;
  *dispatchId = kAddId;
  return true;
}

bool ScriptHostWrapper::Call(DISPID dispatchId, LONG flags, UINT count, VARIANTARG* arguments, VARIANT* result) {
  if (dispatchId != kAddId) return false;
  // add must be called as a method with exactly two positional arguments. Because DISPPARAMS lists
  // arguments in reverse order, arguments[0] is the script's second argument, which leaves the sum
  // unchanged.
  if ((flags & DISPATCH_METHOD) == 0 || count != 2 || arguments == nullptr) return false;
  const double sum = VariantAsDouble(arguments[0]) + VariantAsDouble(arguments[1]);
  if (result != nullptr) {
    // The result is cleared first so that any string or reference it held is released before being
    // overwritten.
    ClearVariant(result);
    V_VT(result) = VT_R8;
    V_R8(result) = sum;
  }
  return true;
}

bool ScriptHostWrapper::Create(ULONG_PTR context) {
  // A second call keeps the first object and its context and ignores the new context.
  if (object_ != nullptr) return true;
  // If either allocation fails, the other block is freed and object_ stays empty, so a later call
  // can try again.
  auto* table = static_cast<ScriptHostRoutineTable*>(ProcessHeap::AllocateZeroed(sizeof(ScriptHostRoutineTable)));
  if (table == nullptr) return false;
  auto* object = static_cast<ScriptHostObject*>(ProcessHeap::AllocateZeroed(sizeof(ScriptHostObject)));
  if (object == nullptr) {
    ProcessHeap::Free(table);
    return false;
  }
  table->QueryInterface = QueryInterface;
  table->AddRef = AddRef;
  table->Release = Release;
  table->GetTypeInfoCount = GetTypeInfoCount;
  table->GetTypeInfo = GetTypeInfo;
  table->GetIDsOfNames = GetIDsOfNames;
  table->Invoke = Invoke;
  object->routineTable = table;
  // The object starts with one reference, the wrapper's own, which its destructor releases.
  object->referenceCount = 1;
  object->owner = this;
  object->context = context;
  object_ = object;
  return true;
}

ComRef ScriptHostWrapper::Duplicate() const {
  if (object_ == nullptr) return ComRef();
  object_->routineTable->AddRef(object_);
  return ComRef(Get());
}

IUnknown* ScriptHostWrapper::Get() const { return reinterpret_cast<IUnknown*>(object_); }

// Before Create this returns 0, the same value a zero context gives.
ULONG_PTR ScriptHostWrapper::GetContext() const { return object_ != nullptr ? object_->context : 0; }
