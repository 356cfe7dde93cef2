#pragma once

// The script the Chromium engine runs in the page, and what the page tells it through its
// bindings.

#include <string>

// The host-object projection's synchronous requests go to this path of the page's own origin.
extern const char kHostCallPath[];
// Bindings: the title, and the page's other news ("focus next", "clipboard TEXT", "cursor NAME").
extern const char kTitleBinding[];
extern const char kPageBinding[];

// Runs in every document before its own script: reports the title whenever it changes, the focus
// leaving by Tab, what a copy, a cut or a clipboard write puts on the clipboard and the cursor
// under the mouse, keeps the view's keyboard focus as the page sees it, and
// projects chrome.webview.hostObjects.sync onto synchronous requests.
const std::string& DocumentScript();

// Focuses the page's first tab stop (or its last); with none, no element keeps the focus.
std::string FocusEndScript(bool last);

// Tells the document script whether the view has the keyboard focus.
std::string ViewFocusScript(bool focused);

// Puts text on Chromium's own clipboard through a copy of the page's that no handler of the page
// sees (run with a user gesture): what Ctrl+V and the page's paste then take.
std::string PutOnClipboardScript(const std::wstring& text);
