#pragma once

// The controller's child window, where the page is shown: its own window class, a child of the
// host's window. It hands painting, its size, the mouse, the keyboard and focus changes to its
// owner.

#include <windows.h>

#include "engine/page_engine.h"

class ViewWindowOwner {
 public:
  virtual ~ViewWindowOwner() = default;
  virtual void PaintWindow(HDC dc, const RECT& client) = 0;
  virtual void ResizeWindow(SIZE size) = 0;
  virtual void InputWindow(const PageInput& input) = 0;
  // A key press or release before the page sees it, with its message's LPARAM: true when the host
  // took it, and then nothing else sees it.
  virtual bool KeyTakenByHost(const PageInput& key, LPARAM lParam) = 0;
  virtual void WindowFocusChanged(bool gotFocus) = 0;
  // The cursor over the page at the last mouse move; null for the class cursor.
  virtual HCURSOR WindowCursor() = 0;
};

// WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS in parent, covering bounds. Null on failure (see
// GetLastError). The owner must outlive the window or call ForgetViewWindowOwner first.
HWND CreateViewWindow(HWND parent, const RECT& bounds, ViewWindowOwner* owner);
void ForgetViewWindowOwner(HWND window);
