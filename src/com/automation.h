#pragma once

// OLE automation's VARIANT routines, bound from the system's OLEAUT32 at their first call. The
// program needs them only once a page is there (a host object published, a script calling it),
// so the start does not load that library before the window first shows.

#include <windows.h>
#include <oleauto.h>

#include "com/external_function.h"

// Their entries in the table of external functions. Reachable so that a check can see how the
// program ends when one cannot be bound.
extern ExternalFunction g_variantClear;
extern ExternalFunction g_variantCopyInd;
extern ExternalFunction g_variantChangeType;

HRESULT ClearVariant(VARIANT* value);
// Copies source into destination, following a VT_BYREF source to what it refers to.
HRESULT CopyVariantIndirect(VARIANT* destination, const VARIANT* source);
HRESULT ChangeVariantType(VARIANT* destination, const VARIANT* source, USHORT flags, VARTYPE type);
