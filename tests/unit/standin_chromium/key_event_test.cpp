// Key messages as Chromium's Input domain takes them: the DOM code, the key value and the event's
// parameters for a table of presses, as Chromium's own window would send them.
#include <gtest/gtest.h>

#include <string>

#include "engine/chromium/key_event.h"

namespace {

// Builds a key-down with the given text and the given Shift and Ctrl state; every other field
// keeps PageInput's defaults.
PageInput Press(UINT virtualKey, const wchar_t* text = L"", bool shift = false, bool control = false) {
  PageInput input;
  input.kind = PageInput::Kind::kKeyDown;
  input.virtualKey = virtualKey;
  input.keyText = text;
  input.shift = shift;
  input.control = control;
  return input;
}

// The code follows the physical key and the key value follows the typed text. Named keys such as
// Backspace, Tab and Enter give their name instead, and under Ctrl the control character gives way
// to the key's own letter. An input method's VK_PACKET has no code, and key values come out as
// UTF-8.
TEST(KeyEvent, CodesAndKeyValuesFollowTheKeyAndWhatItTypes) {
  struct Row {
    const char* name;
    PageInput press;
    const char* code;
    const char* key;
  };
  // Both Enters share VK_RETURN; only the extended flag makes the numeric pad's NumpadEnter.
  PageInput numpadEnter = Press(VK_RETURN, L"\r");
  numpadEnter.extendedKey = true;
  PageInput rightShift = Press(VK_SHIFT);
  // VK_SHIFT names neither side, so the scan code alone picks ShiftRight.
  rightShift.scanCode = 0x36;
  const Row rows[] = {
      {"a letter types itself", Press('A', L"a"), "KeyA", "a"},
      {"Shift types the capital", Press('A', L"A", true), "KeyA", "A"},
      {"Ctrl shows the key's own letter", Press('A', L"\x01", false, true), "KeyA", "a"},
      {"a digit row symbol", Press('1', L"!", true), "Digit1", "!"},
      {"an input method's character", Press(VK_PACKET, L"\x4F60"), "", "\xE4\xBD\xA0"},
      {"BackSpace is named, not its character", Press(VK_BACK, L"\b"), "Backspace", "Backspace"},
      {"Tab", Press(VK_TAB, L"\t"), "Tab", "Tab"},
      {"Space types a space", Press(VK_SPACE, L" "), "Space", " "},
      {"Enter on the main block", Press(VK_RETURN, L"\r"), "Enter", "Enter"},
      {"Enter on the numeric pad", numpadEnter, "NumpadEnter", "Enter"},
      {"the right Shift", rightShift, "ShiftRight", "Shift"},
      {"an arrow", Press(VK_LEFT), "ArrowLeft", "ArrowLeft"},
      {"a function key", Press(VK_F5), "F5", "F5"},
      {"punctuation", Press(VK_OEM_PERIOD, L"."), "Period", "."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(KeyCodeOf(row.press), row.code);
    EXPECT_EQ(KeyValueOf(row.press), row.key);
  }
}

// A press is rawKeyDown, Shift sets modifiers 8, the virtual key goes out as both the Windows and
// the native code, and repeat becomes autoRepeat. Of these two events, only the Shift release
// carries a location field.
TEST(KeyEvent, PressReleaseAndCharacterCarryWhatChromiumExpects) {
  PageInput press = Press(VK_TAB, L"\t", true);
  press.repeat = true;
  EXPECT_EQ(KeyEventParams(press, "Tab").Write(),
            R"({"type":"rawKeyDown","modifiers":8,"windowsVirtualKeyCode":9,"nativeVirtualKeyCode":9,)"
            R"("code":"Tab","key":"Tab","autoRepeat":true,"isSystemKey":false})");
  PageInput release = Press(VK_LSHIFT);
  release.kind = PageInput::Kind::kKeyUp;
  EXPECT_EQ(KeyEventParams(release, "Shift").Write(),
            R"({"type":"keyUp","modifiers":0,"windowsVirtualKeyCode":160,"nativeVirtualKeyCode":160,)"
            R"("code":"ShiftLeft","key":"Shift","autoRepeat":false,"isSystemKey":false,"location":1})");

  PageInput character;
  character.kind = PageInput::Kind::kCharacter;
  // A UTF-16 surrogate pair becomes one UTF-8 character, sent as both text and unmodifiedText; for
  // Backspace and Tab no char event is made at all.
  EXPECT_EQ(CharEventParams(character, L"\xD83D\xDE00").Write(),
            "{\"type\":\"char\",\"modifiers\":0,\"text\":\"\xF0\x9F\x98\x80\",\"unmodifiedText\":\"\xF0\x9F\x98\x80\"}");
  EXPECT_EQ(CharEventParams(character, L"\r")["text"].String(), "\r") << "Enter's keypress clicks and submits";
  EXPECT_TRUE(CharEventParams(character, L"\b").IsNull()) << "BackSpace works from its key down";
  EXPECT_TRUE(CharEventParams(character, L"\t").IsNull()) << "a Tab character would be typed into the field";
}

}  // namespace
