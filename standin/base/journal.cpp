/*
 * Appends timestamped lines to the file named by WEBVIEW2_STANDIN_JOURNAL, opening it once on
 * first use and writing each line with a single WriteFile. Journalf sizes its buffer with a
 * measuring vsnprintf pass before formatting.
 */
#include "base/journal.h"

#include <windows.h>

#include "base/handles.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

FileHandle OpenJournal() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"WEBVIEW2_STANDIN_JOURNAL", path, MAX_PATH);
  // A length of zero means there is no variable; MAX_PATH or more is the size needed, so the path
  // did not fit.
  if (length == 0 || length >= MAX_PATH) return {};
  return FileHandle(CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

long long Microseconds() {
  static const LARGE_INTEGER frequency = [] {
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    return value;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // Whole seconds and the remainder are scaled separately to avoid overflow. For example,
  // frequency 10,000,000 and count 25,000,003 give 2 s plus 500,000 µs, which is 2,500,000.
  return now.QuadPart / frequency.QuadPart * 1000000 + now.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart;
}

}  // namespace

void JournalLine(const std::string& text) {
  static const FileHandle journal = OpenJournal();
  if (!journal) return;
  char stamp[48];
  const int stampLength = std::snprintf(stamp, sizeof stamp, "%lld %lu ", Microseconds(), GetCurrentThreadId());
  std::string line(stamp, stampLength);
  line += text;
  line += '\n';
  DWORD written = 0;
  WriteFile(journal.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

void Journalf(const char* format, ...) {
  static const bool enabled = GetEnvironmentVariableW(L"WEBVIEW2_STANDIN_JOURNAL", nullptr, 0) > 0;
  if (!enabled) return;
  va_list arguments;
  va_start(arguments, format);
  va_list copy;
  // vsnprintf consumes a va_list, so a copy measures and the original formats.
  va_copy(copy, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::vector<char> text(length > 0 ? length + 1 : 1);
  std::vsnprintf(text.data(), text.size(), format, arguments);
  va_end(arguments);
  JournalLine(text.data());
}
