#include "com/automation.h"

#include "com/external_function.h"

namespace {

constexpr const wchar_t* kAutomationLibrary = L"oleaut32.dll";

}  // namespace

ExternalFunction g_variantClear{kAutomationLibrary, "VariantClear", LibraryPlace::kSystemOnly};
ExternalFunction g_variantCopyInd{kAutomationLibrary, "VariantCopyInd", LibraryPlace::kSystemOnly};
ExternalFunction g_variantChangeType{kAutomationLibrary, "VariantChangeType", LibraryPlace::kSystemOnly};

// decltype names the SDK's own declarations without calling them, so nothing is imported.
// VariantCopyInd and VariantChangeType only read their source; their declarations lack the const.

HRESULT ClearVariant(VARIANT* value) { return BindExternalFunctionAs<decltype(&VariantClear)>(g_variantClear)(value); }

HRESULT CopyVariantIndirect(VARIANT* destination, const VARIANT* source) {
  return BindExternalFunctionAs<decltype(&VariantCopyInd)>(g_variantCopyInd)(destination, const_cast<VARIANT*>(source));
}

HRESULT ChangeVariantType(VARIANT* destination, const VARIANT* source, USHORT flags, VARTYPE type) {
  return BindExternalFunctionAs<decltype(&VariantChangeType)>(g_variantChangeType)(
      destination, const_cast<VARIANT*>(source), flags, type);
}
