/*
 * Binds functions from libraries loaded at run time and caches each address in its entry, so only
 * the first call per entry loads a library or looks up an export. A failed lookup is fatal: the
 * process ends through the hook set by SetUnbindableFunctionEnd, with ExitProcess as the fallback.
 */
#include "com/external_function.h"

#include <string>

namespace {

UnbindableFunctionEnd unbindableFunctionEnd = nullptr;

// A system-only library skips the executable's folder and, unless it is already loaded, comes only
// from System32; any other library tries the executable's folder first.
HMODULE LoadByBindingRule(const wchar_t* library, LibraryPlace place) {
  if (place == LibraryPlace::kBesideExecutableFirst) {
    const std::wstring besideExecutable = ExecutableFolder() + library;
    if (HMODULE module = LoadLibraryExW(besideExecutable.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)) {
      return module;
    }
  }
  if (HMODULE module = GetModuleHandleW(library)) return module;
  return LoadLibraryExW(library, nullptr,
                        place == LibraryPlace::kSystemOnly ? LOAD_LIBRARY_SEARCH_SYSTEM32 : LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

[[noreturn]] void EndUnbound(const ExternalFunction& entry) {
  const std::string library = TextFromWide(entry.library);
  if (unbindableFunctionEnd != nullptr) unbindableFunctionEnd(library, entry.function);
  // Only reached without a shell to end through.
  ExitProcess(static_cast<UINT>(-1));
}

}  // namespace

void SetUnbindableFunctionEnd(UnbindableFunctionEnd end) { unbindableFunctionEnd = end; }

std::wstring ExecutableFolder() {
  std::wstring path(MAX_PATH, L'\0');
  DWORD length;
  // GetModuleFileNameW returns the full buffer size when it cuts the path short, so the buffer
  // doubles until the result fits: 260, then 520, then 1040 characters.
  while ((length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()))) == path.size()) {
    path.resize(path.size() * 2);
  }
  path.resize(length);
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

FARPROC BindExternalFunction(ExternalFunction& entry) {
  if (const FARPROC bound = entry.bound.load(std::memory_order_acquire)) return bound;
  // Two threads binding at once find the same address; either store is the right one.
  const HMODULE module = LoadByBindingRule(entry.library, entry.place);
  // A missing module and a missing export both end in EndUnbound, so a null address is never
  // stored or returned.
  const FARPROC bound = module != nullptr ? GetProcAddress(module, entry.function) : nullptr;
  if (bound == nullptr) EndUnbound(entry);
  entry.bound.store(bound, std::memory_order_release);
  return bound;
}
