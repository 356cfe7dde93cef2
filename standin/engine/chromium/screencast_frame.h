#pragma once

// A screencast frame of Chromium's (Page.screencastFrame: base64 PNG or JPEG), decoded with WIC,
// the platform's own codecs, into 32-bit BGRA and kept for painting.

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class ScreencastFrame {
 public:
  // Larger pictures are refused rather than allocated.
  static constexpr LONG kMaxSide = 16384;

  ScreencastFrame();
  ~ScreencastFrame();
  ScreencastFrame(const ScreencastFrame&) = delete;
  ScreencastFrame& operator=(const ScreencastFrame&) = delete;

  // Decodes the base64 image; false, with the picture as it was, when it does not decode.
  // Works whether or not the calling thread has entered COM, in either apartment.
  bool Decode(std::string_view base64);
  bool empty() const { return width_ == 0; }
  SIZE size() const { return SIZE{width_, height_}; }
  // Paints the picture 1:1 at the top left of client, cropped to it, and the rest white.
  // Transparent parts of the picture show white too.
  void Paint(HDC dc, const RECT& client) const;

 private:
  LONG width_ = 0, height_ = 0;
  std::vector<BYTE> pixels_;  // top-down BGRA rows, opaque (composited over white)
};
