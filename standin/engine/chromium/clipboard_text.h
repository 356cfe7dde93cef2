#pragma once

// Text on the Windows clipboard (under Wine, the X server's clipboard).

#include <windows.h>

#include <optional>
#include <string>

// The clipboard's Unicode text; none when it holds no text or cannot be opened.
std::optional<std::wstring> ReadClipboardText(HWND owner);
// Puts text on the clipboard in place of what it held; false when it cannot be opened.
bool WriteClipboardText(HWND owner, const std::wstring& text);
