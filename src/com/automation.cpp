#include "com/automation.h"

#include "com/external_function.h"

namespace {

constexpr const wchar_t* kAutomationLibrary = L"oleaut32.dll";

ExternalFunction variantClear{kAutomationLibrary, "VariantClear", LibraryPlace::kSystemOnly};
ExternalFunction variantCopyInd{kAutomationLibrary, "VariantCopyInd", LibraryPlace::kSystemOnly};
ExternalFunction variantChangeType{kAutomationLibrary, "VariantChangeType", LibraryPlace::kSystemOnly};

}  // namespace

// decltype names the SDK's own declarations without calling them, so nothing is imported.
// VariantCopyInd and VariantChangeType only read their source; their declarations lack the const.

HRESULT ClearVariant(VARIANT* value) { return BindExternalFunctionAs<decltype(&VariantClear)>(variantClear)(value); }

HRESULT CopyVariantIndirect(VARIANT* destination, const VARIANT* source) {
  return BindExternalFunctionAs<decltype(&VariantCopyInd)>(variantCopyInd)(destination, const_cast<VARIANT*>(source));
}

HRESULT ChangeVariantType(VARIANT* destination, const VARIANT* source, USHORT flags, VARTYPE type) {
  return BindExternalFunctionAs<decltype(&VariantChangeType)>(variantChangeType)(
      destination, const_cast<VARIANT*>(source), flags, type);
}
