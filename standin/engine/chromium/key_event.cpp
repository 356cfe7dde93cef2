/*
 * Turns one Windows key message, carried as a PageInput, into parameters for the Input domain's
 * dispatchKeyEvent. KeyCodeOf picks the physical code from the virtual key, the extended flag and
 * the scan code. KeyValueOf picks the DOM key value from the typed text, the named-key table or
 * the keyboard layout. KeyEventParams combines these with ModifiersOf and a location derived from
 * the code, and CharEventParams builds the separate char event for WM_CHAR text. Two static
 * tables, searched linearly, hold the named keys and the punctuation and numeric pad keys whose
 * value is a typed character.
 */
#include "engine/chromium/key_event.h"

#include <cwctype>

#include "base/text.h"

namespace {

// One table row: a virtual key, its DOM key value (null in kCharacterKeys, whose value comes from
// the layout instead) and its DOM code.
struct NamedKey {
  UINT virtualKey;
  const char* key;
  const char* code;
};

// Keys whose value is a name. The code is the main block's key; the numeric pad's own keys and
// the right-hand modifiers are told apart by the extended flag and the scan code below.
constexpr NamedKey kNamedKeys[] = {
    {VK_BACK, "Backspace", "Backspace"},   {VK_TAB, "Tab", "Tab"},
    {VK_RETURN, "Enter", "Enter"},         {VK_SHIFT, "Shift", "ShiftLeft"},
    {VK_CONTROL, "Control", "ControlLeft"}, {VK_MENU, "Alt", "AltLeft"},
    {VK_PAUSE, "Pause", "Pause"},          {VK_CAPITAL, "CapsLock", "CapsLock"},
    {VK_ESCAPE, "Escape", "Escape"},       {VK_SPACE, " ", "Space"},
    {VK_PRIOR, "PageUp", "PageUp"},        {VK_NEXT, "PageDown", "PageDown"},
    {VK_END, "End", "End"},                {VK_HOME, "Home", "Home"},
    {VK_LEFT, "ArrowLeft", "ArrowLeft"},   {VK_UP, "ArrowUp", "ArrowUp"},
    {VK_RIGHT, "ArrowRight", "ArrowRight"}, {VK_DOWN, "ArrowDown", "ArrowDown"},
    {VK_SNAPSHOT, "PrintScreen", "PrintScreen"}, {VK_INSERT, "Insert", "Insert"},
    {VK_DELETE, "Delete", "Delete"},       {VK_LWIN, "Meta", "MetaLeft"},
    {VK_RWIN, "Meta", "MetaRight"},        {VK_APPS, "ContextMenu", "ContextMenu"},
    {VK_NUMLOCK, "NumLock", "NumLock"},    {VK_SCROLL, "ScrollLock", "ScrollLock"},
    {VK_LSHIFT, "Shift", "ShiftLeft"},     {VK_RSHIFT, "Shift", "ShiftRight"},
    {VK_LCONTROL, "Control", "ControlLeft"}, {VK_RCONTROL, "Control", "ControlRight"},
    {VK_LMENU, "Alt", "AltLeft"},          {VK_RMENU, "Alt", "AltRight"},
};

// Keys whose value is the character they type (on a US layout, for their code).
constexpr NamedKey kCharacterKeys[] = {
    {VK_OEM_1, nullptr, "Semicolon"},   {VK_OEM_PLUS, nullptr, "Equal"},   {VK_OEM_COMMA, nullptr, "Comma"},
    {VK_OEM_MINUS, nullptr, "Minus"},   {VK_OEM_PERIOD, nullptr, "Period"}, {VK_OEM_2, nullptr, "Slash"},
    {VK_OEM_3, nullptr, "Backquote"},   {VK_OEM_4, nullptr, "BracketLeft"}, {VK_OEM_5, nullptr, "Backslash"},
    {VK_OEM_6, nullptr, "BracketRight"}, {VK_OEM_7, nullptr, "Quote"},     {VK_OEM_102, nullptr, "IntlBackslash"},
    {VK_MULTIPLY, nullptr, "NumpadMultiply"}, {VK_ADD, nullptr, "NumpadAdd"},
    {VK_SUBTRACT, nullptr, "NumpadSubtract"}, {VK_DECIMAL, nullptr, "NumpadDecimal"},
    {VK_DIVIDE, nullptr, "NumpadDivide"},
};

// VK_SHIFT is told apart by this scan code, while Ctrl and Alt are told apart by the extended
// flag.
constexpr UINT kRightShiftScanCode = 0x36;

// Returns the first row whose virtualKey matches, or null when no row matches.
const NamedKey* Find(const NamedKey* table, size_t count, UINT virtualKey) {
  for (size_t i = 0; i < count; ++i) {
    if (table[i].virtualKey == virtualKey) return &table[i];
  }
  return nullptr;
}

const NamedKey* Named(UINT virtualKey) { return Find(kNamedKeys, sizeof kNamedKeys / sizeof *kNamedKeys, virtualKey); }

// Excludes C0 control characters (below 0x20) and DEL, so Tab (0x09) and the 0x01 that Ctrl+A
// types count as not printable.
bool Printable(wchar_t c) { return c >= 0x20 && c != 0x7F; }

// Left 1, right 2, numeric pad 3, as the Input domain's location counts them.
int LocationOf(const std::string& code) {
  if (code.compare(0, 6, "Numpad") == 0) return 3;
  // ArrowLeft and BracketLeft end in Left but are not left-hand keys, so they are excluded;
  // ShiftLeft gives 1, ShiftRight gives 2 and KeyA gives 0.
  if (code.size() > 4 && code.compare(code.size() - 4, 4, "Left") == 0 && code != "ArrowLeft" &&
      code != "BracketLeft")
    return 1;
  if (code.size() > 5 && code.compare(code.size() - 5, 5, "Right") == 0 && code != "ArrowRight" &&
      code != "BracketRight")
    return 2;
  return 0;
}

}  // namespace

std::string KeyCodeOf(const PageInput& input) {
  const UINT vk = input.virtualKey;
  // Letters and digits have virtual key codes equal to their ASCII uppercase characters, so 'A'
  // (0x41) yields KeyA and '7' yields Digit7.
  if ((vk >= 'A' && vk <= 'Z')) return std::string("Key") + static_cast<char>(vk);
  if (vk >= '0' && vk <= '9') return std::string("Digit") + static_cast<char>(vk);
  // VK_NUMPAD3 yields Numpad3; VK_F1 to VK_F24 are contiguous, so VK_F5 gives F5.
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return "Numpad" + std::to_string(vk - VK_NUMPAD0);
  if (vk >= VK_F1 && vk <= VK_F24) return "F" + std::to_string(vk - VK_F1 + 1);
  // These checks must come before the table, which maps the generic VK_RETURN, VK_SHIFT,
  // VK_CONTROL and VK_MENU to the main-block or left-hand code.
  if (vk == VK_RETURN && input.extendedKey) return "NumpadEnter";
  if (vk == VK_SHIFT && input.scanCode == kRightShiftScanCode) return "ShiftRight";
  if (vk == VK_CONTROL && input.extendedKey) return "ControlRight";
  if (vk == VK_MENU && input.extendedKey) return "AltRight";
  if (const NamedKey* named = Named(vk)) return named->code;
  if (const NamedKey* key = Find(kCharacterKeys, sizeof kCharacterKeys / sizeof *kCharacterKeys, vk)) return key->code;
  // An unknown virtual key gets an empty code, which LocationOf turns into no location.
  return "";
}

std::string KeyValueOf(const PageInput& press) {
  // A single printable typed character wins, so Shift+A typed as "A" gives "A"; longer text such
  // as a surrogate pair falls through to the checks below.
  if (press.keyText.size() == 1 && Printable(press.keyText[0])) return ToUtf8(press.keyText);
  // Enter's '\r' and Tab's '\t' are not printable, so they reach this lookup and give "Enter" and
  // "Tab".
  if (const NamedKey* named = Named(press.virtualKey)) return named->key;
  const UINT vk = press.virtualKey;
  if (vk >= VK_F1 && vk <= VK_F24) return "F" + std::to_string(vk - VK_F1 + 1);
  // Under Ctrl or Alt a key types no character of its own: its value is the one it shows.
  const wchar_t shown = static_cast<wchar_t>(MapVirtualKeyW(vk, MAPVK_VK_TO_CHAR) & 0xFFFF);
  // The 0xFFFF mask keeps the low 16 bits of the layout's character. Ctrl+Shift+A goes through
  // towupper and gives "A", while Ctrl+A gives "a".
  if (Printable(shown)) {
    const wchar_t c = press.shift ? static_cast<wchar_t>(std::towupper(shown)) : static_cast<wchar_t>(std::towlower(shown));
    return ToUtf8(std::wstring(1, c));
  }
  // Reached by a key with no table row and no layout character.
  return "Unidentified";
}

// Only these exact modifier sets count, so Ctrl+Shift+V and Ctrl+Alt+V are not pastes.
bool IsPasteKey(const PageInput& press) {
  return (press.control && !press.alt && !press.shift && press.virtualKey == 'V') ||
         (press.shift && !press.control && !press.alt && press.virtualKey == VK_INSERT);
}

int ModifiersOf(const PageInput& input) {
  return (input.alt ? 1 : 0) | (input.control ? 2 : 0) | (input.shift ? 8 : 0);
}

Json KeyEventParams(const PageInput& input, const std::string& key) {
  // A key down is always sent as rawKeyDown, which carries no text; the character goes separately
  // through CharEventParams.
  const bool down = input.kind == PageInput::Kind::kKeyDown;
  const std::string code = KeyCodeOf(input);
  Json params = Json::Object({{"type", down ? "rawKeyDown" : "keyUp"},
                              {"modifiers", ModifiersOf(input)},
                              {"windowsVirtualKeyCode", static_cast<int>(input.virtualKey)},
                              {"nativeVirtualKeyCode", static_cast<int>(input.virtualKey)},
                              {"code", code},
                              {"key", key},
                              {"autoRepeat", input.repeat},
                              {"isSystemKey", input.systemKey}});
  // Location is set only for codes that LocationOf recognises. A numeric pad code also sets
  // isKeypad, so Numpad5 gives location 3 and isKeypad true.
  const int location = LocationOf(code);
  if (location != 0) params.Set("location", location);
  if (location == 3) params.Set("isKeypad", true);
  return params;
}

Json CharEventParams(const PageInput& input, const std::wstring& text) {
  // Enter's character is the page's keypress (a button's click, a form's submission); the other
  // control characters (Tab, BackSpace, Ctrl+letters) do their work as key downs.
  if (text.size() == 1 && !Printable(text[0]) && text[0] != L'\r') return Json();
  // Any other text, a surrogate pair included, is sent. unmodifiedText gets the same text.
  const std::string utf8 = ToUtf8(text);
  return Json::Object({{"type", "char"}, {"modifiers", ModifiersOf(input)}, {"text", utf8}, {"unmodifiedText", utf8}});
}
