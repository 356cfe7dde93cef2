#pragma once

// Functions of libraries that the program does not link against: bound by name at their first
// call and kept for the rest of the run. A function that cannot be bound is fatal.

#include <windows.h>

#include <atomic>
#include <string>

#include "com/text.h"

// The folder of the running executable with its trailing backslash; empty if it cannot be told.
std::wstring ExecutableFolder();

// Shows the fatal message naming the library and the function and ends the process with exit
// code -1; it does not return. Start-up hands over the shell's own.
using UnbindableFunctionEnd = void (*)(TextArg library, TextArg function);
void SetUnbindableFunctionEnd(UnbindableFunctionEnd end);

// Where a library may come from. The loader is looked for beside the executable first, so that a
// copy there wins; a library of the system only ever comes from the system's folder, so that no
// file planted beside the executable stands in for it.
enum class LibraryPlace { kBesideExecutableFirst, kSystemOnly };

struct ExternalFunction {
  const wchar_t* library;  // a plain file name
  const char* function;
  LibraryPlace place = LibraryPlace::kBesideExecutableFirst;
  std::atomic<FARPROC> bound{nullptr};
};

// The function, bound at the first call: from the library in the executable's folder (unless the
// library is the system's), else from the module of that name already loaded, else from the
// library found in the application folder or System32 (never the current folder or PATH, which a
// user may write). Ends the process through the UnbindableFunctionEnd when there is no such
// library or no such export.
FARPROC BindExternalFunction(ExternalFunction& entry);

// The same, as the function's own pointer type, e.g. BindExternalFunctionAs<decltype(&Sleep)>.
template <class FunctionPointer>
FunctionPointer BindExternalFunctionAs(ExternalFunction& entry) {
  return reinterpret_cast<FunctionPointer>(reinterpret_cast<void*>(BindExternalFunction(entry)));
}
