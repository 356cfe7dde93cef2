/*
 * Shows an HtmlDocument in a window: it lays the page out only when needed, groups link segments
 * into keyboard-focusable links, paints the visible lines through an off-screen bitmap, scrolls by
 * wheel notches and finds the segment under a point. Show and DocumentChanged only mark the layout
 * stale and invalidate the window. The next Paint or LinkCount calls EnsureLayout, which rebuilds
 * layout_ and links_ together, so link indices always refer to the current layout. scroll_ is
 * clamped on each Paint and Scroll, and SegmentAt reads the layout and scroll from the last paint.
 */
#include "engine/builtin/page_view.h"

#include <algorithm>
#include <cstdint>

#include "base/handles.h"

namespace {

constexpr COLORREF kTextColor = RGB(0, 0, 0);
constexpr COLORREF kLinkColor = RGB(0, 0, 238);
// One wheel notch is WHEEL_DELTA units, so a delta of 120 scrolls 48 pixels.
constexpr int kPixelsPerNotch = 48;

// The first line whose bottom is below y.
size_t FirstLineBelow(const PageLayout& layout, int y) {
  // The lines must be sorted by bottom. A line counts as above y while its bottom is at or above
  // y. Example: two 20-pixel lines at tops 0 and 20 with y=20 give index 1. A y past every line
  // gives lines.size().
  const auto found =
      std::lower_bound(layout.lines.begin(), layout.lines.end(), y,
                       [](const LayoutLine& line, int value) { return line.top + line.height <= value; });
  return static_cast<size_t>(found - layout.lines.begin());
}

}  // namespace

void PageView::Show(const HtmlDocument* document) {
  document_ = document;
  scroll_ = 0;
  focusedLink_ = -1;
  DocumentChanged();
}

void PageView::DocumentChanged() {
  stale_ = true;
  Invalidate();
}

void PageView::Invalidate() const {
  if (window_) InvalidateRect(window_, nullptr, FALSE);
}

void PageView::EnsureLayout(HDC dc, int width) {
  if (!stale_ && width == layoutWidth_) return;
  // With no document the layout is empty, so the page paints blank and links_ stays empty.
  layout_ = document_ ? LayOutPage(*document_, fonts_, dc, width) : PageLayout();
  layoutWidth_ = width;
  stale_ = false;
  links_.clear();
  for (size_t i = 0; i < layout_.lines.size(); ++i) {
    const std::vector<LineSegment>& segments = layout_.lines[i].segments;
    for (size_t j = 0; j < segments.size(); ++j) {
      const LineSegment& segment = segments[j];
      if (segment.href.empty() && segment.onclick.empty()) continue;
      // A piece right after a piece of the same link continues it.
      const LineSegment* before = links_.empty() ? nullptr : &Segment(links_.back().back());
      // A piece joins the last link only if its href and onclick match and the previous piece in
      // layout order, found across line breaks by PreviousPiece, is that link's last piece. A
      // plain segment between two pieces keeps them apart.
      const bool continues = before && before->href == segment.href && before->onclick == segment.onclick &&
                             links_.back().back() == PreviousPiece(Piece{i, j});
      if (continues) {
        links_.back().push_back(Piece{i, j});
      } else {
        links_.push_back({Piece{i, j}});
      }
    }
  }
  // The link list may have shrunk, so a focus index that is now out of range is dropped. An index
  // still in range is kept.
  if (focusedLink_ >= static_cast<int>(links_.size())) focusedLink_ = -1;
}

const LineSegment& PageView::Segment(Piece piece) const { return layout_.lines[piece.first].segments[piece.second]; }

PageView::Piece PageView::PreviousPiece(Piece piece) const {
  if (piece.second > 0) return Piece{piece.first, piece.second - 1};
  for (size_t line = piece.first; line-- > 0;) {
    if (!layout_.lines[line].segments.empty()) return Piece{line, layout_.lines[line].segments.size() - 1};
  }
  // This sentinel is returned for the page's first piece. It matches no real piece, so that piece
  // always starts a new link.
  return Piece{SIZE_MAX, SIZE_MAX};
}

int PageView::LinkCount() {
  // The count must match what Paint will show, so a stale layout is rebuilt here at the client
  // width with the base font selected. Without a window, the old links_ are counted.
  if (stale_ && window_) {
    RECT client{};
    GetClientRect(window_, &client);
    const WindowDc dc(window_);
    const Selected font(dc.get(), fonts_.Font(0, false));
    EnsureLayout(dc.get(), client.right);
  }
  return static_cast<int>(links_.size());
}

void PageView::FocusLink(int index) {
  // Any out-of-range index, negative ones included, clears the focus.
  focusedLink_ = index >= 0 && index < static_cast<int>(links_.size()) ? index : -1;
  Invalidate();
}

const LineSegment* PageView::FocusedLink() const {
  return focusedLink_ < 0 ? nullptr : &Segment(links_[focusedLink_].front());
}

void PageView::Paint(HDC dc, const RECT& client) {
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  if (width <= 0 || height <= 0) return;
  // Everything is drawn into a memory DC and copied to the window with one BitBlt, so the window
  // never shows a half-drawn frame.
  const MemoryDc memory(CreateCompatibleDC(dc));
  const GdiObject bitmap(CreateCompatibleBitmap(dc, width, height));
  const HDC buffer = memory.get();
  // Selected before the bitmap and the DC go: their owners were made first, so they end last.
  const Selected selectedBitmap(buffer, bitmap.get());
  const Selected selectedFont(buffer, fonts_.Font(0, false));

  // The layout is measured on the buffer DC with the base font selected, so its text widths match
  // the drawing.
  EnsureLayout(buffer, width);
  viewHeight_ = height;
  // The scroll is clamped to [0, layout height - view height]. Example: with a layout of 1000 and
  // a view of 400, the scroll is at most 600. The outer max gives 0 when the page is shorter than
  // the view.
  scroll_ = std::max(0, std::min(scroll_, layout_.height - height));

  const RECT area{0, 0, width, height};
  FillRect(buffer, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(buffer, TRANSPARENT);
  // Drawing starts at the first line that is partly visible and stops at the first line whose top
  // is below the view.
  for (size_t i = FirstLineBelow(layout_, scroll_); i < layout_.lines.size(); ++i) {
    const LayoutLine& line = layout_.lines[i];
    const int top = line.top - scroll_;
    if (top >= height) break;
    for (const LineSegment& segment : line.segments) {
      const bool link = !segment.href.empty() || !segment.onclick.empty();
      SelectObject(buffer, fonts_.Font(line.headingLevel, link));
      SetTextColor(buffer, link ? kLinkColor : kTextColor);
      SetTextAlign(buffer, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
      ExtTextOutW(buffer, segment.x, top + line.baseline, 0, nullptr, segment.text.data(),
                  static_cast<UINT>(segment.text.size()), nullptr);
    }
  }
  if (focusedLink_ >= 0) {
    for (const Piece& piece : links_[focusedLink_]) {
      const LayoutLine& line = layout_.lines[piece.first];
      const LineSegment& segment = Segment(piece);
      // The focus box is one pixel wider on each side and spans the full line height.
      const RECT box{segment.x - 1, line.top - scroll_, segment.x + segment.width + 1, line.top - scroll_ + line.height};
      DrawFocusRect(buffer, &box);
    }
  }
  BitBlt(dc, client.left, client.top, width, height, buffer, 0, 0, SRCCOPY);
}

void PageView::Scroll(int wheelDelta) {
  const int before = scroll_;
  const int limit = std::max(0, layout_.height - viewHeight_);
  // A positive delta scrolls up: 240 is two notches, so 96 pixels. The limit uses viewHeight_ from
  // the last Paint.
  scroll_ = std::max(0, std::min(limit, scroll_ - wheelDelta * kPixelsPerNotch / WHEEL_DELTA));
  if (scroll_ != before) Invalidate();
}

const LineSegment* PageView::SegmentAt(POINT point) const {
  const int y = point.y + scroll_;
  const size_t i = FirstLineBelow(layout_, y);
  // The line found is the first whose bottom is below y. If its top is also below y, the point is
  // in a gap between lines or past the end.
  if (i >= layout_.lines.size() || layout_.lines[i].top > y) return nullptr;
  for (const LineSegment& segment : layout_.lines[i].segments) {
    // The x range is half-open. The first segment hit is returned, whether or not it is a link.
    if (point.x >= segment.x && point.x < segment.x + segment.width) return &segment;
  }
  return nullptr;
}
