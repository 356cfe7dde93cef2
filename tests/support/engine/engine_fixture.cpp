/*
 * Drives a page engine for tests: SetUp builds the built-in engine with the loopback server's host
 * rule and points the recording host back at it. LoadAndWait clears the host's events and pumps
 * until a "finished" event arrives. PaintPage and FirstLinkPixel together locate where a link was
 * drawn.
 */
#include "support/engine/engine_fixture.h"

std::vector<COLORREF> PaintPage(PageEngine& engine, int width, int height) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  // The old bitmap is kept and selected back before DeleteObject, since a bitmap still selected
  // into a DC cannot be deleted.
  HGDIOBJ old = SelectObject(dc, bitmap);
  engine.Paint(dc, RECT{0, 0, width, height});
  std::vector<COLORREF> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(GetPixel(dc, x, y));
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return pixels;
}

POINT FirstLinkPixel(const std::vector<COLORREF>& pixels, int width) {
  for (size_t i = 0; i < pixels.size(); ++i) {
    const COLORREF color = pixels[i];
    if (GetRValue(color) < 100 && GetGValue(color) < 100 && GetBValue(color) > 150) {
      // Pixels run row by row from the top, so index 250 at width 100 is the point (50, 2).
      return POINT{static_cast<LONG>(i % width), static_cast<LONG>(i / width)};
    }
  }
  return POINT{-1, -1};
}

void EngineTest::SetUp() {
  // CoUninitialize runs in TearDown only when this call succeeded, S_FALSE included, so each
  // successful initialization is paired once.
  comInitialized_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  PageEngineSettings settings;
  settings.browserArguments = L"--no-sandbox " + server_.HostRule("site.test");
  engine_ = CreateBuiltInEngine(host_, settings);
  host_.engine = engine_.get();
}

void EngineTest::TearDown() {
  engine_.reset();
  PumpFor(50);
  if (comInitialized_) CoUninitialize();
}

bool EngineTest::Finished() const {
  for (const std::wstring& event : host_.events) {
    if (event.compare(0, 8, L"finished") == 0) return true;
  }
  return false;
}

std::vector<std::wstring> EngineTest::LoadAndWait(const std::wstring& uri) {
  host_.events.clear();
  engine_->Load(uri);
  EXPECT_TRUE(host_.events.empty()) << "reported inside Load";
  EXPECT_TRUE(PumpUntil([this] { return Finished(); })) << "no end of load";
  return host_.events;
}
