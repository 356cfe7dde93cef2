/*
 * Breaks a read HTML document into positioned lines of text segments for a width, measuring with
 * GDI. LayOutPage groups the document's pieces into paragraphs, starting a new one at each break
 * piece, and Builder lays out each paragraph in turn. It selects the paragraph's font, derives
 * line height and baseline from the font's metrics, opens a line, then wraps each run at blanks or
 * CJK boundaries. PageFonts makes fourteen fonts once, seven levels each plain and underlined, in
 * the first installed face from a preference list. Output coordinates include the page margin;
 * Builder's own x_ and y_ do not.
 */
#include "engine/builtin/page_layout.h"

#include <algorithm>

namespace {

// Body text and headings in pixels, as browsers size them by default.
constexpr int kFontHeights[7] = {16, 32, 24, 19, 16, 13, 11};
// Candidate faces in order of preference; the first one the screen reports as installed is used.
constexpr const wchar_t* kFaces[] = {L"Microsoft YaHei", L"\x5FAE\x8F6F\x96C5\x9ED1", L"WenQuanYi Micro Hei", L"SimSun",
                                     L"\x5B8B\x4F53",    L"Noto Sans CJK SC",         L"Droid Sans Fallback"};

// Any call means some font matched, so it sets the flag and returns 0 to stop enumerating.
int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// If no candidate is installed the name stays empty, and CreateFontW is left to choose a face by
// its own matching.
std::wstring InstalledCjkFace() {
  const WindowDc screen(nullptr);
  std::wstring chosen;
  for (const wchar_t* face : kFaces) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    EnumFontFamiliesExW(screen.get(), &wanted, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
    if (found) {
      chosen = face;
      break;
    }
  }
  return chosen;
}

// Code-unit ranges treated as CJK for breaking: 0x2E80–0x9FFF, 0xAC00–0xD7AF, 0xF900–0xFAFF and
// 0xFF00–0xFFEF.
bool IsCjk(wchar_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF);
}

bool IsBlank(wchar_t c) { return c == L' ' || c == 0x3000; }

// Whether a line may break before text[i] (0 < i < size).
bool MayBreakBefore(const std::wstring& text, size_t i) {
  // A break is allowed after a blank or on either side of a CJK character, so "ab cd" breaks only
  // before 'c', while two adjacent ideographs may split anywhere.
  return IsBlank(text[i - 1]) || IsCjk(text[i]) || IsCjk(text[i - 1]);
}

// Formatting comes from the break that opened the paragraph; runs point into the document, which
// must outlive the layout call.
struct Paragraph {
  int headingLevel = 0;
  bool preformatted = false;
  bool spaced = false;
  std::vector<const Piece*> runs;
};

class Builder {
 public:
  // The text width leaves out both margins and never drops below 40 pixels, so a 50-pixel window
  // still lays out at 40.
  Builder(const PageFonts& fonts, HDC dc, int width)
      : fonts_(fonts), dc_(dc), width_(std::max(width - 2 * kPageMargin, 40)) {}

  void Add(const Paragraph& paragraph) {
    bool hasText = false;
    for (const Piece* run : paragraph.runs) hasText = hasText || !run->text.empty();
    // A paragraph with no text takes no space, not even its spacing.
    if (!hasText) return;
    SelectObject(dc_, fonts_.Font(paragraph.headingLevel, false));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc_, &metrics);
    // For example, tmHeight 20 with no external leading gives lines of 25 pixels and puts the
    // baseline 2 pixels below the ascent.
    lineHeight_ = metrics.tmHeight + metrics.tmExternalLeading + metrics.tmHeight / 4;
    ascent_ = metrics.tmAscent + metrics.tmHeight / 8;
    // Caps the characters measured in one call, assuming none is narrower than a third of the
    // average width. A 784-pixel width and tmAveCharWidth 9 give 784/3+8 = 269.
    maxFit_ = width_ / std::max<int>(1, metrics.tmAveCharWidth / 3) + 8;
    // Spaced paragraphs apart by most of a line of their own text, as browsers set off p and h1..h6.
    if (paragraph.spaced && !layout_.lines.empty()) y_ += metrics.tmHeight * 3 / 4;
    level_ = paragraph.headingLevel;
    preformatted_ = paragraph.preformatted;
    // Every paragraph opens on a fresh line before any text is placed.
    NewLine();
    for (const Piece* run : paragraph.runs) AddRun(*run);
  }

  PageLayout Finish() {
    layout_.height = y_ + 2 * kPageMargin;
    return std::move(layout_);
  }

 private:
  // y_ moves past the new line at once, so it always marks the bottom of the last line opened.
  void NewLine() {
    LayoutLine line;
    line.top = y_ + kPageMargin;
    line.height = lineHeight_;
    line.baseline = ascent_;
    line.headingLevel = level_;
    layout_.lines.push_back(std::move(line));
    y_ += lineHeight_;
    x_ = 0;
  }

  // Continues from x_, so the runs of one paragraph flow together. Each step measures up to the
  // next newline or maxFit_ characters, whichever comes first.
  void AddRun(const Piece& run) {
    std::wstring text = run.text;
    for (wchar_t& c : text) {
      if (c == L'\t') c = L' ';
    }
    size_t at = 0;
    size_t lineEnd = text.find(L'\n');  // searched again only once passed: long runs stay linear
    while (at < text.size()) {
      // Once at passes the cached newline, the search resumes from at.
      if (lineEnd < at) lineEnd = text.find(L'\n', at);
      if (lineEnd == std::wstring::npos) lineEnd = text.size();
      if (text[at] == L'\n') {
        NewLine();
        ++at;
        continue;
      }
      // A line opened by wrapping drops its leading blanks, except in preformatted text; lines
      // opened by a newline or a paragraph keep them.
      if (x_ == 0 && !preformatted_ && IsBlank(text[at]) && wrapped_) {
        ++at;
        continue;
      }
      wrapped_ = false;
      const int count = static_cast<int>(std::min<size_t>(lineEnd - at, maxFit_));
      INT fit = 0;
      SIZE size{};
      // fit receives how many of the count characters fit in the width left on the line.
      GetTextExtentExPointW(dc_, text.data() + at, count, width_ - x_, &fit, nullptr, &size);
      size_t take = static_cast<size_t>(fit);
      if (take < static_cast<size_t>(count)) {
        // Back up to the last place a line may break; none means the word goes to the next line,
        // or is cut when it fills a line by itself.
        size_t cut = at + take;
        while (cut > at && !MayBreakBefore(text, cut)) --cut;
        if (cut > at) {
          take = cut - at;
        } else if (x_ > 0 && (at == 0 || MayBreakBefore(text, at))) {
          NewLine();
          wrapped_ = true;
          continue;
        } else {
          take = std::max<size_t>(take, 1);
        }
      }
      Place(text.substr(at, take), run);
      at += take;
      // A line ends only when the text was cut for width. A chunk that ended at a newline or at
      // maxFit_ leaves the pen where it is.
      if (at < lineEnd && take < static_cast<size_t>(count)) {
        NewLine();
        wrapped_ = true;
      }
    }
  }

  // Appends one segment to the last line at the pen position plus the margin, keeping the run's
  // link and click handler, and advances x_ by its measured width.
  void Place(const std::wstring& text, const Piece& run) {
    SIZE size{};
    GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(text.size()), &size);
    LineSegment segment;
    segment.x = x_ + kPageMargin;
    segment.width = size.cx;
    segment.text = text;
    segment.href = run.href;
    segment.onclick = run.onclick;
    layout_.lines.back().segments.push_back(std::move(segment));
    x_ += size.cx;
  }

  const PageFonts& fonts_;
  HDC dc_;
  const int width_;
  PageLayout layout_;
  int y_ = 0;  // top of the next line, margins excluded
  int x_ = 0;
  int lineHeight_ = 0;
  int ascent_ = 0;
  // maxFit_ is the per-paragraph cap on characters measured at once.
  size_t maxFit_ = 0;
  int level_ = 0;
  bool preformatted_ = false;
  // True while the current line was opened by wrapping; it suppresses leading blanks.
  bool wrapped_ = false;
};

}  // namespace

PageFonts::PageFonts() : face_(InstalledCjkFace()) {
  for (int level = 0; level < 7; ++level) {
    for (int link = 0; link < 2; ++link) {
      // Headings are bold, the second font of each pair is underlined for links, and a negative
      // height asks GDI for the character height in pixels.
      fonts_[level][link].reset(CreateFontW(-kFontHeights[level], 0, 0, 0, level ? FW_BOLD : FW_NORMAL, FALSE, link,
                                            FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                            CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face_.c_str()));
    }
  }
}

HFONT PageFonts::Font(int headingLevel, bool link) const {
  // Levels outside 0..6 fall back to body text.
  if (headingLevel < 0 || headingLevel > 6) headingLevel = 0;
  return static_cast<HFONT>(fonts_[headingLevel][link ? 1 : 0].get());
}

// Pieces before the first break form a default paragraph. Each break closes the paragraph in
// progress and opens one with that break's level and its preformatted and spacing flags.
PageLayout LayOutPage(const HtmlDocument& document, const PageFonts& fonts, HDC dc, int width) {
  const Selected font(dc, fonts.Font(0, false));
  Builder builder(fonts, dc, width);
  Paragraph paragraph;
  for (const Piece& piece : document.pieces) {
    if (piece.kind == Piece::Kind::kBreak) {
      builder.Add(paragraph);
      paragraph = Paragraph();
      paragraph.headingLevel = piece.headingLevel;
      paragraph.preformatted = piece.preformatted;
      paragraph.spaced = piece.spaced;
      continue;
    }
    paragraph.runs.push_back(&piece);
  }
  builder.Add(paragraph);
  return builder.Finish();
}
