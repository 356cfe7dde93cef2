#pragma once

// Keys as Chromium's own window takes them: a Windows key message becomes Input.dispatchKeyEvent
// parameters with the key's virtual key code, its physical code, its key value, text and
// modifiers, as Chromium on Windows makes them from WM_KEYDOWN, WM_CHAR and WM_KEYUP.

#include <windows.h>

#include <string>

#include "engine/json.h"
#include "engine/page_engine.h"

// The DOM key value of a press: what it types when that is printable, otherwise the key's name
// ("Backspace", "ArrowLeft", "Control"), a letter's or digit's own character under Ctrl or Alt,
// or "Unidentified".
std::string KeyValueOf(const PageInput& press);

// The DOM code of the physical key ("KeyA", "Enter", "NumpadEnter", "ShiftRight"), or "".
std::string KeyCodeOf(const PageInput& input);

// Ctrl+V or Shift+Insert: a paste, which first needs the Windows clipboard's text on Chromium's.
bool IsPasteKey(const PageInput& press);

// Alt 1, Ctrl 2, Shift 8, as the Input domain counts them.
int ModifiersOf(const PageInput& input);

// rawKeyDown or keyUp for a key message; key is the press's KeyValueOf (a release repeats it).
Json KeyEventParams(const PageInput& input, const std::string& key);

// The char event for what a WM_CHAR brings (text: one character, a surrogate pair whole); null when
// the character is a control character the page takes from the key down instead.
Json CharEventParams(const PageInput& input, const std::wstring& text);
