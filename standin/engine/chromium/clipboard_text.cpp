/*
 * Reads and writes Unicode text on the Windows clipboard. Both paths open it through a short retry
 * loop, since another program may hold it briefly. Reading copies the text out of the locked
 * block, bounded by the block's size. Writing fills a movable global block with the text and its
 * terminator, then hands the block to the clipboard. Each path closes the clipboard before it
 * returns.
 */
#include "engine/chromium/clipboard_text.h"

#include <cstring>

#include "base/handles.h"

namespace {

// Another program may hold the clipboard for a moment: a few tries.
bool Open(HWND owner) {
  // Ten tries 5 ms apart: about 50 ms of waiting before the open is given up.
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (OpenClipboard(owner)) return true;
    Sleep(5);
  }
  return false;
}

}  // namespace

std::optional<std::wstring> ReadClipboardText(HWND owner) {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !Open(owner)) return std::nullopt;
  std::optional<std::wstring> text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = std::wstring(chars, wcsnlen(chars, GlobalSize(data) / sizeof(wchar_t)));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

bool WriteClipboardText(HWND owner, const std::wstring& text) {
  if (!Open(owner)) return false;
  EmptyClipboard();
  // The terminator is counted: "abc" needs (3 + 1) * 2 = 8 bytes, so the memcpy from c_str()
  // carries the NUL too.
  const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
  GlobalMemory data(GlobalAlloc(GMEM_MOVEABLE, bytes));
  bool placed = false;
  if (data) {
    if (void* chars = GlobalLock(data.get())) {
      std::memcpy(chars, text.c_str(), bytes);
      GlobalUnlock(data.get());
      placed = SetClipboardData(CF_UNICODETEXT, data.get()) != nullptr;
      if (placed) data.release();  // the clipboard owns it only once placed
    }
  }
  CloseClipboard();
  return placed;
}
