// Input latency on the stand-in's Chromium engine: from a key or a click handed to the engine, as
// the view's window hands them on, to the first frame painted in the window that shows its
// effect, against the interval of Chromium's own frames while a page animates. Prints; never
// fails on a figure.
//
//   bench_input_latency [RUNS]   RUNS keys and clicks each (default 20)
//
// It needs the Chromium service (WEBVIEW2_STANDIN_DEVTOOLS, which cmake/wine-exec sets).

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "e2e/driver/loopback_site.h"
#include "engine/page_engine.h"
#include "support/pump.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
// Where the effects show: the text box's first characters; the whole view for a new page.
constexpr RECT kFieldArea{10, 10, 200, 40};
constexpr RECT kWholeView{0, 0, kWidth, kHeight};

// The caret is transparent, so that its blinking paints no frame that looks like a key's effect.
const char kFieldPage[] =
    "<!DOCTYPE html><html><head><meta charset=utf-8><title>field</title></head><body style=\"margin:0\">"
    "<input id=box autofocus style=\"position:absolute;left:10px;top:10px;width:400px;height:30px;"
    "font-size:20px;caret-color:transparent\"></body></html>";
const char kLinkPage[] =
    "<!DOCTYPE html><html><head><title>link</title></head><body style=\"margin:0;background:#fff\">"
    "<a href=\"/dark.html\" style=\"display:block;width:640px;height:360px\">next</a></body></html>";
const char kDarkPage[] =
    "<!DOCTYPE html><html><head><title>dark</title></head><body style=\"background:#000\"></body></html>";
// A counter redrawn on every animation frame: Chromium's own pace.
const char kAnimatedPage[] =
    "<!DOCTYPE html><html><head><title>animated</title></head><body style=\"margin:0\">"
    "<div id=n style=\"font-size:40px\">0</div><script>let n = 0;"
    "const step = () => { document.getElementById('n').textContent = ++n; requestAnimationFrame(step); };"
    "requestAnimationFrame(step);</script></body></html>";

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    return value;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Loads go on as soon as they are asked for, as the view does when no handler cancels them.
class Host : public PageEngineHost {
 public:
  PageEngine* engine = nullptr;
  bool finished = false;
  void OnPageRequestsNavigation(const std::wstring& uri, bool) override { engine->Load(uri); }
  void OnContentLoading(bool) override {}
  void OnTitleChanged() override {}
  void OnLoadFinished(bool, int, int) override { finished = true; }
  IDispatch* FindHostObject(const std::wstring&) override { return nullptr; }
  void OnPageLeavesFocus(bool) override {}
};

// The window the engine paints in. Each paint is a frame that reached the screen: its time and
// the pixels of the area watched.
struct Frames {
  PageEngine* engine = nullptr;
  RECT watched = kWholeView;
  std::vector<double> times;
  std::vector<COLORREF> last;  // the watched area at the last paint
};
Frames g_frames;

std::vector<COLORREF> Pixels(HDC dc, const RECT& area) {
  std::vector<COLORREF> pixels;
  for (int y = area.top; y < area.bottom; y += 2) {
    for (int x = area.left; x < area.right; x += 2) pixels.push_back(GetPixel(dc, x, y));
  }
  return pixels;
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    HDC screen = GetDC(window);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    if (g_frames.engine) g_frames.engine->Paint(dc, kWholeView);
    g_frames.times.push_back(Now());
    g_frames.last = Pixels(dc, g_frames.watched);
    BitBlt(screen, 0, 0, kWidth, kHeight, dc, 0, 0, SRCCOPY);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(window, screen);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

struct Engine {
  Host host;
  std::unique_ptr<PageEngine> engine;
};

bool Load(Engine& page, const std::wstring& uri) {
  page.host.finished = false;
  page.engine->Load(uri);
  const bool loaded = PumpUntil([&] { return page.host.finished; }, 10000);
  PumpFor(300);  // the first frames
  return loaded;
}

// Half the watched area or more is black: the dark page shows.
bool MostlyDark(const std::vector<COLORREF>& pixels) {
  const auto dark = std::count_if(pixels.begin(), pixels.end(), [](COLORREF c) { return c == RGB(0, 0, 0); });
  return !pixels.empty() && dark * 2 >= static_cast<long>(pixels.size());
}

// From handing the input to the engine to the first painted frame whose watched area shows the
// effect (by default: differs from the one painted before); a negative figure when none came.
double Latency(const std::function<void()>& input, const RECT& watched,
               std::function<bool(const std::vector<COLORREF>&)> shows = nullptr) {
  g_frames.watched = watched;
  InvalidateRect(FindWindowW(L"InputLatencyBench", nullptr), nullptr, FALSE);
  PumpFor(50);
  const std::vector<COLORREF> before = g_frames.last;
  if (!shows) shows = [before](const std::vector<COLORREF>& pixels) { return pixels != before; };
  const double start = Now();
  input();
  double shown = -1;
  PumpUntil([&] {
    if (!g_frames.times.empty() && g_frames.times.back() > start && shows(g_frames.last)) {
      shown = g_frames.times.back() - start;
      return true;
    }
    return false;
  }, 3000);
  return shown;
}

PageInput Key(PageInput::Kind kind, UINT virtualKey, wchar_t text) {
  PageInput input;
  input.kind = kind;
  input.virtualKey = virtualKey;
  input.character = text;
  if (kind == PageInput::Kind::kKeyDown) input.keyText = std::wstring(1, text);
  return input;
}

void Print(const char* what, const std::vector<double>& values, double frameInterval) {
  const double median = Median(values);
  if (values.empty()) {
    std::printf("%-44s not measured\n", what);
  } else {
    std::printf("%-44s median %6.1f ms  (%.2f frame intervals; %zu runs, %.1f to %.1f ms)\n", what, median,
                frameInterval > 0 ? median / frameInterval : 0.0, values.size(),
                *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  wchar_t endpoint[256] = L"";
  const DWORD length = GetEnvironmentVariableW(L"WEBVIEW2_STANDIN_DEVTOOLS", endpoint, 256);
  if (length == 0 || length >= 256) {
    std::printf("input latency: not measured (no Chromium service: WEBVIEW2_STANDIN_DEVTOOLS is not set)\n");
    return 0;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  LoopbackServer site({{"/field.html", SitePage(kFieldPage)},
                       {"/link.html", SitePage(kLinkPage)},
                       {"/dark.html", SitePage(kDarkPage)},
                       {"/animated.html", SitePage(kAnimatedPage)}});

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"InputLatencyBench";
  RegisterClassW(&windowClass);
  RECT frame{0, 0, kWidth, kHeight};
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  HWND window = CreateWindowW(L"InputLatencyBench", L"input latency", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);

  Engine page;
  PageEngineSettings settings;
  settings.browserArguments = SiteHostRule(site);
  page.engine = CreateChromiumEngine(page.host, settings, endpoint);
  page.host.engine = page.engine.get();
  page.engine->Attach(window);
  page.engine->OnResize(SIZE{kWidth, kHeight});
  g_frames.engine = page.engine.get();

  // Chromium's own pace: the intervals between frames while a page animates.
  std::vector<double> intervals;
  if (Load(page, L"http://cuixiao.club/animated.html")) {
    g_frames.times.clear();
    PumpFor(3000);
    for (size_t i = 1; i < g_frames.times.size(); ++i) intervals.push_back(g_frames.times[i] - g_frames.times[i - 1]);
  }
  const double interval = Median(intervals);
  Print("Chromium's frame interval (animating page)", intervals, interval);

  std::vector<double> keys;
  if (Load(page, L"http://cuixiao.club/field.html")) {
    for (int i = 0; i < runs; ++i) {
      // Alternately a letter and BackSpace, so that the box never fills up.
      const bool letter = i % 2 == 0;
      const double latency = Latency(
          [&] {
            const UINT key = letter ? 'W' : VK_BACK;
            const wchar_t text = letter ? L'w' : L'\b';
            page.engine->OnInput(Key(PageInput::Kind::kKeyDown, key, text));
            page.engine->OnInput(Key(PageInput::Kind::kCharacter, key, text));
            page.engine->OnInput(Key(PageInput::Kind::kKeyUp, key, text));
          },
          kFieldArea);
      if (latency >= 0) keys.push_back(latency);
    }
  }
  Print("key into a text box to its first frame", keys, interval);

  std::vector<double> clicks;
  for (int i = 0; i < runs; ++i) {
    if (!Load(page, L"http://cuixiao.club/link.html")) break;
    const double latency = Latency(
        [&] {
          page.engine->OnInput(PageInput::Mouse(PageInput::Kind::kMouseDown, POINT{100, 100}));
          page.engine->OnInput(PageInput::Mouse(PageInput::Kind::kMouseUp, POINT{100, 100}));
        },
        kWholeView, MostlyDark);  // not the link's own pressed or focused look
    if (latency >= 0) clicks.push_back(latency);
  }
  Print("click on a link to the new page's first frame", clicks, interval);

  g_frames.engine = nullptr;
  page.engine.reset();
  DestroyWindow(window);
  CoUninitialize();
  return 0;
}
