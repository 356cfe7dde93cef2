// A WebView2Loader.dll of the tests' own, put beside a copy of the client: it writes into the
// journal that it was the one called, and answers as a machine without a runtime does.

#include <windows.h>

#include <cstring>

extern "C" HRESULT __stdcall CreateCoreWebView2EnvironmentWithOptions(PCWSTR, PCWSTR, void*, void*) {
  wchar_t path[MAX_PATH] = L"";
  const DWORD length = GetEnvironmentVariableW(L"WEBVIEW2_STANDIN_JOURNAL", path, MAX_PATH);
  if (length > 0 && length < MAX_PATH) {
    const HANDLE journal = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The journal's own line shape: time and thread, then the text.
    const char line[] = "0 0 beside the executable: CreateCoreWebView2EnvironmentWithOptions\n";
    DWORD written = 0;
    WriteFile(journal, line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
    CloseHandle(journal);
  }
  return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}
