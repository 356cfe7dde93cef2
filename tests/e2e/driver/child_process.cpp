/*
 * Launches a program as a child process whose own temporary folder serves as TEMP, TMP and working
 * directory, and offers polling helpers for tests that watch it. ChildProcess owns the process and
 * thread handles that CreateProcessW returns, and it terminates a child that is still running when
 * it is destroyed. WaitUntil is the polling loop that WaitForWindow and callers build on: it
 * checks every 50 ms until the condition holds or the time is up.
 */
#include "e2e/driver/child_process.h"

#include <vector>

#include "support/shell_probes.h"

std::wstring ProgramFromEnvironment(const char* variable) {
  char path[MAX_PATH * 2] = "";
  // An unset variable makes GetEnvironmentVariableA return 0, which gives an empty path.
  if (GetEnvironmentVariableA(variable, path, sizeof(path)) == 0) return std::wstring();
  return WindowsPath(path);
}

std::wstring FreshFolder(const wchar_t* name) {
  wchar_t temp[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, temp);
  // The process id keeps test processes that run side by side apart, e.g. "client-run-1234" under
  // the temp path.
  const std::wstring folder = std::wstring(temp) + name + L"-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  // Only direct entries are removed, and RemoveDirectoryW removes only empty folders, so a folder
  // that still holds files stays.
  if (search != INVALID_HANDLE_VALUE) {
    // Wine reuses process ids across sessions: what a test left here, a file or an empty folder
    // (the loader tests make one named like the loader), goes.
    do {
      const std::wstring path = folder + L"\\" + found.cFileName;
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileW(path.c_str());
      } else if (wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0) {
        RemoveDirectoryW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  return folder;
}

namespace {

// Our environment block with TEMP and TMP replaced.
std::vector<wchar_t> EnvironmentWithTemp(const std::wstring& tempFolder) {
  // Each "NAME=value" entry ends in a NUL, and the block ends with one more NUL, added last.
  std::vector<wchar_t> block;
  auto add = [&block](const std::wstring& entry) {
    block.insert(block.end(), entry.begin(), entry.end());
    block.push_back(L'\0');
  };
  wchar_t* strings = GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; *entry; entry += wcslen(entry) + 1) {
    // The comparison ignores case, as Windows variable names do. The '=' in each prefix keeps a
    // variable such as TEMPLATE from being dropped.
    if (_wcsnicmp(entry, L"TEMP=", 5) != 0 && _wcsnicmp(entry, L"TMP=", 4) != 0) add(entry);
  }
  FreeEnvironmentStringsW(strings);
  add(L"TEMP=" + tempFolder);
  add(L"TMP=" + tempFolder);
  block.push_back(L'\0');
  return block;
}

}  // namespace

ChildProcess::ChildProcess(const std::wstring& program, const std::wstring& arguments,
                           const std::wstring& tempFolder) {
  // The program is quoted so a path with spaces stays one argument. CreateProcessW may write into
  // the command line, hence the mutable string.
  std::wstring commandLine = L"\"" + program + L"\" " + arguments;
  std::vector<wchar_t> environment = EnvironmentWithTemp(tempFolder);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  // CREATE_UNICODE_ENVIRONMENT is needed because the block holds wchar_t entries. On failure,
  // info_ is zeroed so its handles read as null.
  if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                      environment.data(), tempFolder.c_str(), &startup, &info_)) {
    info_ = PROCESS_INFORMATION{};
  }
}

ChildProcess::~ChildProcess() {
  if (!started()) return;
  if (running()) {
    TerminateProcess(info_.hProcess, 1);
    // Waits up to 5 s for the termination to finish before the handles are closed.
    WaitForSingleObject(info_.hProcess, 5000);
  }
  CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
}

// A zero timeout only tests whether the process has already signalled its end.
bool ChildProcess::running() const { return started() && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }

bool ChildProcess::WaitForExit(DWORD milliseconds, DWORD* exitCode) const {
  if (!started() || WaitForSingleObject(info_.hProcess, milliseconds) != WAIT_OBJECT_0) return false;
  return GetExitCodeProcess(info_.hProcess, exitCode) != FALSE;
}

bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    // One more check after the deadline, so a condition that became true during the last sleep
    // still counts.
    if (GetTickCount() - start >= milliseconds) return condition();
    Sleep(50);
  }
  return true;
}

HWND WaitForWindow(const ChildProcess& process, const wchar_t* className, DWORD milliseconds) {
  HWND window = nullptr;
  // Stops early once the process has ended, so a child that exits costs no full timeout; the
  // result is then null.
  WaitUntil([&] { return (window = FindProcessWindow(process.id(), className)) != nullptr || !process.running(); },
            milliseconds);
  return window;
}

// Gives the window's text and each direct child's text, each followed by a newline.
std::u16string AllText(HWND window) {
  std::u16string text;
  auto append = [&text](HWND part) {
    wchar_t buffer[512] = L"";
    GetWindowTextW(part, buffer, 512);
    text += reinterpret_cast<const char16_t*>(buffer);
    text += u"\n";
  };
  append(window);
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    append(child);
  }
  return text;
}
