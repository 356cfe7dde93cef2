#include "engine/chromium/screencast_frame.h"

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#include "base/com_ref.h"
#include "base/text.h"

namespace {

// Keeps the thread in COM for its lifetime with a balanced CoInitializeEx. A thread already in the
// multithreaded apartment refuses (RPC_E_CHANGED_MODE) and is left as it was: WIC works in both.
class ComScope {
 public:
  ComScope() : entered_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() {
    if (entered_) CoUninitialize();
  }

 private:
  bool entered_;
};

struct Picture {
  LONG width = 0, height = 0;
  std::vector<BYTE> pixels;
};

// The image's first frame as opaque top-down BGRA; false when WIC cannot make one.
bool DecodeImage(std::vector<BYTE>& bytes, Picture* picture) {
  const DWORD length = static_cast<DWORD>(bytes.size());
  if (length != bytes.size()) return false;  // the stream takes a DWORD length
  ComScope com;  // declared first: every interface below goes before it does
  Ref<IWICImagingFactory> factory;
  Ref<IWICStream> stream;
  Ref<IWICBitmapDecoder> decoder;
  Ref<IWICBitmapFrameDecode> frame;
  Ref<IWICFormatConverter> converter;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, reinterpret_cast<void**>(factory.out()))) ||
      FAILED(factory->CreateStream(stream.out())) ||
      FAILED(stream->InitializeFromMemory(bytes.data(), length)) ||
      FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                              decoder.out())) ||
      FAILED(decoder->GetFrame(0, frame.out()))) {
    return false;
  }
  UINT width = 0, height = 0;
  if (FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0 ||
      width > static_cast<UINT>(ScreencastFrame::kMaxSide) ||
      height > static_cast<UINT>(ScreencastFrame::kMaxSide)) {
    return false;
  }
  // Premultiplied, so that compositing over white below is one addition per channel.
  if (FAILED(factory->CreateFormatConverter(converter.out())) ||
      FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA,
                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return false;
  }
  static_assert(uint64_t{ScreencastFrame::kMaxSide} * ScreencastFrame::kMaxSide * 4 <= UINT32_MAX,
                "a picture's byte count fits CopyPixels' UINT");
  const UINT total = width * height * 4;
  std::vector<BYTE> pixels(total);
  if (FAILED(converter->CopyPixels(nullptr, width * 4, total, pixels.data()))) {
    return false;
  }
  for (size_t i = 0; i < pixels.size(); i += 4) {
    const BYTE clear = static_cast<BYTE>(255 - pixels[i + 3]);
    // Over white; the min guards a converter whose rounding puts a channel above its alpha.
    for (size_t c = 0; c < 3; ++c) {
      pixels[i + c] = static_cast<BYTE>(std::min(255, pixels[i + c] + clear));
    }
    pixels[i + 3] = 255;
  }
  picture->width = static_cast<LONG>(width);
  picture->height = static_cast<LONG>(height);
  picture->pixels = std::move(pixels);
  return true;
}

void FillWhite(HDC dc, LONG left, LONG top, LONG right, LONG bottom) {
  if (left >= right || top >= bottom) return;
  const RECT area{left, top, right, bottom};
  FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

}  // namespace

ScreencastFrame::ScreencastFrame() = default;
ScreencastFrame::~ScreencastFrame() = default;

bool ScreencastFrame::Decode(std::string_view base64) {
  std::vector<BYTE> bytes;
  if (!DecodeBase64(base64, &bytes) || bytes.empty()) return false;
  Picture picture;
  try {
    if (!DecodeImage(bytes, &picture)) return false;
  } catch (const std::bad_alloc&) {
    return false;  // a picture within the bounds can still be more than the process can hold
  }
  width_ = picture.width;
  height_ = picture.height;
  pixels_.swap(picture.pixels);
  return true;
}

void ScreencastFrame::Paint(HDC dc, const RECT& client) const {
  if (client.right <= client.left || client.bottom <= client.top) return;
  const LONG width = std::min(width_, client.right - client.left);
  const LONG height = std::min(height_, client.bottom - client.top);
  if (width > 0 && height > 0) {
    // A top-down DIB of just the rows shown, so no source offset has to count from the bottom.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, client.left, client.top, static_cast<DWORD>(width),
                      static_cast<DWORD>(height), 0, 0, 0, static_cast<UINT>(height), pixels_.data(),
                      &info, DIB_RGB_COLORS);
  }
  const LONG pictureRight = client.left + width;
  const LONG pictureBottom = client.top + height;
  FillWhite(dc, pictureRight, client.top, client.right, pictureBottom);
  FillWhite(dc, client.left, pictureBottom, client.right, client.bottom);
}
