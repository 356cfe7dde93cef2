/*
 * Builds the caption and tray tip from fixed prefixes and the site host, and cuts text to a byte
 * limit without splitting a double-byte character.
 */
#include "app/texts.h"

#include "browser/site.h"

AnsiText InitialCaption() { return AnsiText(texts::kCaptionPrefix) + kSiteHost; }

AnsiText TrayTip() { return AnsiText(texts::kTrayTipPrefix) + kSiteHost + ")"; }

AnsiText CutAtCharBoundary(const AnsiText& text, std::size_t maxBytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    // A lead byte in the last position counts as one byte; with maxBytes 3 and two pairs, the cut
    // keeps only the first pair.
    const bool lead = IsDBCSLeadByteEx(kCodePageGbk, static_cast<BYTE>(text[end])) && end + 1 < text.size();
    const std::size_t next = end + (lead ? 2 : 1);
    if (next > maxBytes) break;
    end = next;
  }
  return text.substr(0, end);
}
