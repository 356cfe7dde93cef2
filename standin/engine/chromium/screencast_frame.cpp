#include "engine/chromium/screencast_frame.h"

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#include "engine/com_held.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The six bits a base64 character stands for; -1 for any other character.
int SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}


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
  ComHeld<IWICImagingFactory> factory;
  ComHeld<IWICStream> stream;
  ComHeld<IWICBitmapDecoder> decoder;
  ComHeld<IWICBitmapFrameDecode> frame;
  ComHeld<IWICFormatConverter> converter;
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

bool DecodeBase64(std::string_view text, std::vector<BYTE>* bytes) {
  if (text.size() % 4 != 0) return false;
  size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  std::vector<BYTE> out;
  out.reserve(text.size() / 4 * 3);
  uint32_t group = 0;
  for (size_t i = 0; i < text.size() - padding; ++i) {
    const int sextet = SextetOf(text[i]);
    if (sextet < 0) return false;
    group = group << 6 | static_cast<uint32_t>(sextet);
    if (i % 4 == 3) {
      out.push_back(static_cast<BYTE>(group >> 16));
      out.push_back(static_cast<BYTE>(group >> 8));
      out.push_back(static_cast<BYTE>(group));
      group = 0;
    }
  }
  if (padding == 1) {  // 18 bits carry two bytes
    out.push_back(static_cast<BYTE>(group >> 10));
    out.push_back(static_cast<BYTE>(group >> 2));
  } else if (padding == 2) {  // 12 bits carry one byte
    out.push_back(static_cast<BYTE>(group >> 4));
  }
  *bytes = std::move(out);
  return true;
}

std::string EncodeBase64(const void* data, size_t size) {
  const BYTE* in = static_cast<const BYTE*>(data);
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  for (size_t i = 0; i < size; i += 3) {
    const size_t left = std::min<size_t>(3, size - i);
    uint32_t group = uint32_t{in[i]} << 16;
    if (left > 1) group |= uint32_t{in[i + 1]} << 8;
    if (left > 2) group |= in[i + 2];
    out += kAlphabet[group >> 18 & 63];
    out += kAlphabet[group >> 12 & 63];
    out += left > 1 ? kAlphabet[group >> 6 & 63] : '=';
    out += left > 2 ? kAlphabet[group & 63] : '=';
  }
  return out;
}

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
