#pragma once

// The page on screen: paints the laid-out text into the child window, double-buffered, scrolls
// with the wheel and finds the link under a point. Lays out again only when the document or the
// width changed.

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/builtin/html_document.h"
#include "engine/builtin/page_layout.h"

class PageView {
 public:
  void Attach(HWND window) { window_ = window; }
  // A new document: back to its top. The document must outlive the view's use of it.
  void Show(const HtmlDocument* document);
  // The shown document changed in place (a script wrote to it).
  void DocumentChanged();

  void Paint(HDC dc, const RECT& client);
  void Scroll(int wheelDelta);
  // The text under a point of the client area, for a click: its link and onclick script, or null.
  const LineSegment* SegmentAt(POINT point) const;

  // The keyboard's focus among the page's links, in their order (a link broken over lines is one):
  // -1 for none. The focused link is painted with a focus rectangle.
  int LinkCount();
  int focusedLink() const { return focusedLink_; }
  void FocusLink(int index);
  // The focused link's first piece, or null.
  const LineSegment* FocusedLink() const;

 private:
  void Invalidate() const;
  void EnsureLayout(HDC dc, int width);
  // Positions in the layout: line, then segment.
  using Piece = std::pair<size_t, size_t>;
  const LineSegment& Segment(Piece piece) const;
  Piece PreviousPiece(Piece piece) const;

  HWND window_ = nullptr;
  const HtmlDocument* document_ = nullptr;
  PageFonts fonts_;
  PageLayout layout_;
  bool stale_ = true;
  int layoutWidth_ = -1;
  int viewHeight_ = 0;
  int scroll_ = 0;
  std::vector<std::vector<Piece>> links_;  // each link's pieces
  int focusedLink_ = -1;
};
