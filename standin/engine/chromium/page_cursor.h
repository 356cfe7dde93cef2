#pragma once

// The Windows cursor for a CSS cursor name, as the page's style gives it under the mouse.

#include <windows.h>

#include <string>

// The system cursor closest to name ("pointer" a hand, "text" an I-beam); the arrow for names
// without one (and for images, which the page cannot hand over).
HCURSOR CursorForCss(const std::string& name);
