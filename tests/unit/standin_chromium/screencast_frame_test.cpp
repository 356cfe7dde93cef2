/*
 * Tests ScreencastFrame, which decodes a base64 image and paints it into a device context.
 * EncodeImage writes an Image as PNG or JPEG through WIC, Sample gives a small picture whose
 * pixels all differ, and Surface is a DIB filled with a sentinel so any pixel Paint touches shows.
 * ExpectPainted then checks every surface pixel: the picture anchored at the client's top-left,
 * white for the rest of the client and the sentinel outside it.
 */
#include "engine/chromium/screencast_frame.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/text.h"

namespace {

// 0xAARRGGBB, which little-endian memory holds as B, G, R, A.
using Pixels = std::vector<uint32_t>;

struct Image {
  UINT width, height;
  Pixels pixels;  // top-down rows
};

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kSentinel = 0x123456;  // what the surface holds where nothing may paint


// The image in WIC's own container format (PNG or JPEG), as Chromium would send it.
std::vector<BYTE> EncodeImage(REFGUID container, const Image& image) {
  Microsoft::WRL::ComPtr<IWICImagingFactory> factory;
  Microsoft::WRL::ComPtr<IStream> stream;
  Microsoft::WRL::ComPtr<IWICBitmapEncoder> encoder;
  Microsoft::WRL::ComPtr<IWICBitmapFrameEncode> frame;
  Microsoft::WRL::ComPtr<IPropertyBag2> properties;
  // SetPixelFormat may replace this with the nearest format the encoder supports, so it is read
  // back below.
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
  // Any failed step records a test failure and returns no bytes.
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, reinterpret_cast<void**>(factory.ReleaseAndGetAddressOf()))) ||
      FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.ReleaseAndGetAddressOf())) ||
      FAILED(factory->CreateEncoder(container, nullptr, encoder.ReleaseAndGetAddressOf())) ||
      FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.ReleaseAndGetAddressOf(), properties.ReleaseAndGetAddressOf())) ||
      FAILED(frame->Initialize(properties.Get())) ||
      FAILED(frame->SetSize(image.width, image.height)) || FAILED(frame->SetPixelFormat(&format))) {
    ADD_FAILURE() << "WIC could not set up the encoder";
    return {};
  }
  // JPEG takes no alpha: the encoder answers 24-bit BGR instead.
  std::vector<BYTE> rows;
  UINT bytesPerPixel = 4;
  if (format == GUID_WICPixelFormat24bppBGR) {
    bytesPerPixel = 3;
  } else if (format != GUID_WICPixelFormat32bppBGRA) {
    ADD_FAILURE() << "unexpected encoder pixel format";
    return {};
  }
  // Each pixel goes out low byte first, so 32-bit rows hold B, G, R, A and 24-bit rows drop the
  // alpha byte.
  for (uint32_t pixel : image.pixels) {
    for (UINT i = 0; i < bytesPerPixel; ++i) rows.push_back(static_cast<BYTE>(pixel >> (8 * i)));
  }
  // Rows are packed with no padding, so the stride is the width times the bytes per pixel; at 4
  // bytes a pixel, the 5-pixel sample has a stride of 20.
  const UINT stride = image.width * bytesPerPixel;
  if (FAILED(frame->WritePixels(image.height, stride, static_cast<UINT>(rows.size()), rows.data())) ||
      FAILED(frame->Commit()) || FAILED(encoder->Commit())) {
    ADD_FAILURE() << "WIC could not encode";
    return {};
  }
  ULARGE_INTEGER length = {};
  HGLOBAL memory = nullptr;
  // A zero seek from the current position answers the stream's position, which after the commits
  // is the length of the encoded data; the HGLOBAL may be larger, so only that many bytes are
  // copied.
  if (FAILED(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &length)) ||
      FAILED(GetHGlobalFromStream(stream.Get(), &memory))) {
    ADD_FAILURE() << "no encoded bytes";
    return {};
  }
  const BYTE* start = static_cast<const BYTE*>(GlobalLock(memory));
  std::vector<BYTE> bytes(start, start + length.QuadPart);
  GlobalUnlock(memory);
  return bytes;
}

std::string Base64Of(const std::vector<BYTE>& bytes) { return EncodeBase64(bytes.data(), bytes.size()); }

// Five by three, every pixel different, so that a swapped axis or a flipped row shows.
Image Sample() {
  Image image{5, 3, {}};
  for (UINT y = 0; y < image.height; ++y) {
    for (UINT x = 0; x < image.width; ++x) {
      // Red is 50x, green 100y and blue 200 - 10x - 30y, so blue stays between 100 and 200; the
      // last pixel, (4, 2), is 0xFFC8C864.
      image.pixels.push_back(0xFF000000 | (x * 50) << 16 | (y * 100) << 8 | (200 - 10 * x - 30 * y));
    }
  }
  return image;
}

// A 32-bit top-down DIB section in a memory DC, filled with the sentinel.
class Surface {
 public:
  Surface(LONG width, LONG height) : width_(width), height_(height), dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so bits_[y * width + x] is row y counted from the
    // top.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<uint32_t*>(bits);
    old_ = SelectObject(dc_, bitmap_);
    for (LONG i = 0; i < width * height; ++i) bits_[i] = kSentinel;
  }
  ~Surface() {
    // The original bitmap goes back into the DC first, since GDI does not delete a bitmap still
    // selected into a DC.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  LONG width() const { return width_; }
  LONG height() const { return height_; }
  uint32_t At(LONG x, LONG y) const {
    // Flushing makes any queued GDI drawing reach the bits before they are read; the mask drops
    // the alpha byte Paint may have written.
    GdiFlush();
    return bits_[y * width_ + x] & 0xFFFFFF;
  }

 private:
  LONG width_, height_;
  HDC dc_;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  uint32_t* bits_ = nullptr;
};

// The colour in the painted picture; JPEG is lossy, so channels may be off by tolerance.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance) {
  // Compares blue, green and red one byte each and ignores alpha; any channel off by more than the
  // tolerance fails.
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = static_cast<int>(actual >> shift & 0xFF);
    const int e = static_cast<int>(expected >> shift & 0xFF);
    if (std::abs(a - e) > tolerance) {
      return ::testing::AssertionFailure()
             << std::hex << "0x" << actual << " is not near 0x" << expected;
    }
  }
  return ::testing::AssertionSuccess();
}

// Every surface pixel: the picture where it lies inside client, white in the rest of client, the
// sentinel outside.
void ExpectPainted(const Surface& surface, const RECT& client, const Image& picture) {
  for (LONG y = 0; y < surface.height(); ++y) {
    for (LONG x = 0; x < surface.width(); ++x) {
      const POINT point{x, y};
      // Picture coordinates are relative to the client's top-left. With client {3, 2, 11, 7},
      // surface pixel (5, 3) is picture pixel (2, 1), index 7, while (9, 3) lies past the
      // picture's 5 columns and must be white.
      const LONG px = x - client.left, py = y - client.top;
      uint32_t expected = kSentinel;
      // PtInRect leaves out the right and bottom edges, matching the client rectangle's exclusive
      // bounds.
      if (PtInRect(&client, point)) {
        expected = px < static_cast<LONG>(picture.width) && py < static_cast<LONG>(picture.height)
                       ? picture.pixels[py * picture.width + px] & 0xFFFFFF
                       : kWhite;
      }
      // ASSERT stops at the first wrong pixel rather than reporting the whole surface.
      ASSERT_EQ(surface.At(x, y), expected) << "at " << x << "," << y;
    }
  }
}

class ScreencastFrameTest : public ::testing::Test {
 protected:
  // EncodeImage creates WIC's factory through COM, so each test runs inside an apartment, which
  // TearDown leaves again.
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
  void TearDown() override { CoUninitialize(); }
};

}  // namespace

TEST(ScreencastFrameBase64, KnownTextsBothWays) {
  const struct {
    std::string bytes, text;
  } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeBase64(c.bytes.data(), c.bytes.size()), c.text);
    // Starts with one stray byte, so the check also proves Decode replaces the output instead of
    // appending to it.
    std::vector<BYTE> decoded{9};
    ASSERT_TRUE(DecodeBase64(c.text, &decoded)) << c.text;
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), c.bytes);
  }
}

TEST(ScreencastFrameBase64, EveryByteValueRoundTrips) {
  std::vector<BYTE> bytes;
  // Every byte value appears once, counting down; the text must then use + and /, the two symbols
  // beyond letters and digits.
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<BYTE>(255 - i));
  const std::string text = EncodeBase64(bytes.data(), bytes.size());
  EXPECT_NE(text.find('+'), std::string::npos);
  EXPECT_NE(text.find('/'), std::string::npos);
  std::vector<BYTE> decoded;
  ASSERT_TRUE(DecodeBase64(text, &decoded));
  EXPECT_EQ(decoded, bytes);
}

TEST(ScreencastFrameBase64, RejectsMalformedTextAndLeavesTheOutputAlone) {
  // Bad lengths, misplaced padding, whitespace, the URL-safe alphabet, non-ASCII, a NUL.
  const std::string_view cases[] = {"Zg=",  "Zg",   "Zm9vY", "Z===", "====",    "Zg==Zg==",
                                    "Z=9v", "Zm9\n", "Zm 9",  "Zm-_", "Zm9\xC3", {"Zm\0v", 4}};
  for (std::string_view text : cases) {
    // Each case starts from the same three bytes, which the failed decode must leave as they are.
    std::vector<BYTE> bytes{1, 2, 3};
    EXPECT_FALSE(DecodeBase64(text, &bytes)) << text;
    EXPECT_EQ(bytes, (std::vector<BYTE>{1, 2, 3})) << text;
  }
}

TEST_F(ScreencastFrameTest, DecodesPngExactly) {
  const Image sample = Sample();
  ScreencastFrame frame;
  // PNG is lossless, so every pixel must come back exactly.
  ASSERT_TRUE(frame.Decode(Base64Of(EncodeImage(GUID_ContainerFormatPng, sample))));
  EXPECT_EQ(frame.size().cx, 5);
  EXPECT_EQ(frame.size().cy, 3);
  Surface surface(5, 3);
  frame.Paint(surface.dc(), RECT{0, 0, 5, 3});
  ExpectPainted(surface, RECT{0, 0, 5, 3}, sample);
}

TEST_F(ScreencastFrameTest, TransparentPartsShowWhite) {
  // Clear red, half-covering blue, opaque green.
  const Image image{3, 1, {0x00FF0000, 0x800000FF, 0xFF00FF00}};
  ScreencastFrame frame;
  ASSERT_TRUE(frame.Decode(Base64Of(EncodeImage(GUID_ContainerFormatPng, image))));
  Surface surface(3, 1);
  frame.Paint(surface.dc(), RECT{0, 0, 3, 1});
  EXPECT_EQ(surface.At(0, 0), kWhite);
  EXPECT_TRUE(Near(surface.At(1, 0), 0x7F7FFF, 2));
  EXPECT_EQ(surface.At(2, 0), 0x00FF00u);
}

TEST_F(ScreencastFrameTest, DecodesJpegApproximately) {
  // Two blocks of one colour each, aligned to JPEG's 16-pixel units, so that only the coding
  // error is left.
  const uint32_t left = 0xFFC83228, right = 0xFF1E3CDC;
  Image image{32, 16, {}};
  for (UINT y = 0; y < 16; ++y) {
    for (UINT x = 0; x < 32; ++x) image.pixels.push_back(x < 16 ? left : right);
  }
  ScreencastFrame frame;
  ASSERT_TRUE(frame.Decode(Base64Of(EncodeImage(GUID_ContainerFormatJpeg, image))));
  EXPECT_EQ(frame.size().cx, 32);
  EXPECT_EQ(frame.size().cy, 16);
  Surface surface(32, 16);
  frame.Paint(surface.dc(), RECT{0, 0, 32, 16});
  for (LONG y : {3, 12}) {
    // Columns 4 and 27 sit well inside each block, away from the seam at x = 16.
    EXPECT_TRUE(Near(surface.At(4, y), left & 0xFFFFFF, 12)) << y;
    EXPECT_TRUE(Near(surface.At(27, y), right & 0xFFFFFF, 12)) << y;
  }
}

TEST_F(ScreencastFrameTest, WhatDoesNotDecodeLeavesThePictureAsItWas) {
  // Large enough that a decoder reads the header and meets the cut inside the pixel data.
  Image noise{64, 64, {}};
  for (UINT i = 0; i < 64 * 64; ++i) noise.pixels.push_back(0xFF000000 | (i * 2654435761u >> 8));
  // This PNG is cut to three fifths of its bytes in the cases below.
  const std::vector<BYTE> noisePng = EncodeImage(GUID_ContainerFormatPng, noise);
  // One pixel wider than ScreencastFrame::kMaxSide, so an otherwise valid PNG is refused for its
  // size alone.
  Image wide{static_cast<UINT>(ScreencastFrame::kMaxSide) + 1, 1, {}};
  wide.pixels.assign(wide.width, 0xFF808080);
  const std::string text = "no image here";

  const struct {
    const char* name;
    std::string base64;
  } cases[] = {
      {"empty", ""},
      {"not base64", "@@ not base64 @@"},
      {"base64 of no image", EncodeBase64(text.data(), text.size())},
      {"truncated PNG", EncodeBase64(noisePng.data(), noisePng.size() * 3 / 5)},
      {"PNG beyond the size limit", Base64Of(EncodeImage(GUID_ContainerFormatPng, wide))},
  };
  const Image sample = Sample();
  const std::string sampleBase64 = Base64Of(EncodeImage(GUID_ContainerFormatPng, sample));
  // Each case decodes only after the sample has decoded, so a failed decode must keep the sample's
  // size and pixels.
  for (const auto& c : cases) {
    ScreencastFrame frame;
    ASSERT_TRUE(frame.Decode(sampleBase64));
    EXPECT_FALSE(frame.Decode(c.base64)) << c.name;
    EXPECT_EQ(frame.size().cx, 5) << c.name;
    EXPECT_EQ(frame.size().cy, 3) << c.name;
    Surface surface(5, 3);
    frame.Paint(surface.dc(), RECT{0, 0, 5, 3});
    ExpectPainted(surface, RECT{0, 0, 5, 3}, sample);
  }
}

TEST_F(ScreencastFrameTest, PaintsAtTheClientOriginCroppedWithWhiteAround) {
  // Each surface is 12 by 8. The smaller client, {1, 1, 4, 3}, is 3 by 2, so only the picture's
  // top-left 3 by 2 shows; the wider, shorter client shows white right of column 5 and loses the
  // picture's last row.
  const struct {
    const char* name;
    RECT client;
  } cases[] = {
      {"larger client, offset", {3, 2, 11, 7}},
      {"wider, shorter client", {0, 1, 12, 3}},
      {"smaller client crops", {1, 1, 4, 3}},
      {"same size", {2, 2, 7, 5}},
  };
  const Image sample = Sample();
  ScreencastFrame frame;
  ASSERT_TRUE(frame.Decode(Base64Of(EncodeImage(GUID_ContainerFormatPng, sample))));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Surface surface(12, 8);
    frame.Paint(surface.dc(), c.client);
    ExpectPainted(surface, c.client, sample);
  }
}

TEST_F(ScreencastFrameTest, EmptyPaintsTheClientWhite) {
  ScreencastFrame frame;
  EXPECT_TRUE(frame.empty());
  Surface surface(6, 5);
  const RECT client{1, 1, 5, 4};
  frame.Paint(surface.dc(), client);
  // A zero-sized picture makes ExpectPainted want white at every client pixel.
  ExpectPainted(surface, client, Image{0, 0, {}});
}

// Chromium's frames arrive on the UI thread (an STA), but the decoder must not depend on it, and
// must leave the thread's COM state as it found it.
TEST_F(ScreencastFrameTest, DecodesInAnyApartmentAndLeavesItAsItWas) {
  const std::string base64 = Base64Of(EncodeImage(GUID_ContainerFormatPng, Sample()));
  const struct {
    const char* name;
    bool enter;
    DWORD model;
  } cases[] = {{"no COM", false, 0},
               {"single-threaded", true, COINIT_APARTMENTTHREADED},
               {"multithreaded", true, COINIT_MULTITHREADED}};
  for (const auto& c : cases) {
    bool decoded = false, stillInModel = false, freeAfterwards = false;
    // Each case runs on a new thread, so its COM state starts empty whatever the fixture entered
    // on the test thread; the flags are read only after join.
    std::thread([&] {
      // If the apartment cannot be entered, the thread returns with every flag false, failing the
      // case.
      if (c.enter && FAILED(CoInitializeEx(nullptr, c.model))) return;
      ScreencastFrame frame;
      decoded = frame.Decode(base64) && frame.size().cx == 5;
      if (c.enter) {
        // Entering the same model again only counts up; a changed model would be refused.
        const HRESULT again = CoInitializeEx(nullptr, c.model);
        stillInModel = again == S_FALSE;
        // S_FALSE counts as a success and needs its own CoUninitialize, followed by the one for
        // the entry above.
        if (SUCCEEDED(again)) CoUninitialize();
        CoUninitialize();
      } else {
        stillInModel = true;
      }
      // Free of COM again, so either model may be entered.
      const DWORD other =
          c.model == COINIT_MULTITHREADED ? COINIT_APARTMENTTHREADED : COINIT_MULTITHREADED;
      const HRESULT fresh = CoInitializeEx(nullptr, other);
      // S_OK comes only when nothing is left initialized on the thread; for the no-COM case, model
      // 0 makes the other model the multithreaded one.
      freeAfterwards = fresh == S_OK;
      if (SUCCEEDED(fresh)) CoUninitialize();
    }).join();
    EXPECT_TRUE(decoded) << c.name;
    EXPECT_TRUE(stillInModel) << c.name;
    EXPECT_TRUE(freeAfterwards) << c.name;
  }
}
