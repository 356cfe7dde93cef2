// The engine end to end: loads over loopback, reports, error pages, painting and clicks.
#include <gtest/gtest.h>

#include "engine/builtin/page_layout.h"
#include "support/engine/engine_fixture.h"

namespace {

using Events = std::vector<std::wstring>;

// The title's UTF-8 bytes must come out as the two wide characters in the expected title. Events
// arrive in the order content, title, finished; the last field of finished is the HTTP status.
TEST_F(EngineTest, PageLoadReportsContentTitleAndSuccessInOrder) {
  server_.Serve("/", "<html><head><title>Hello \xE4\xBD\xA0\xE5\xA5\xBD</title></head><body><p>x</p></body></html>");
  EXPECT_EQ(LoadAndWait(SiteUri("/")), (Events{L"content", L"title Hello \x4F60\x597D", L"finished 1 0 200"}));
  EXPECT_EQ(engine_->Title(), L"Hello \x4F60\x597D");
}

TEST_F(EngineTest, UntitledPageIsTitledWithItsUri) {
  server_.Serve("/plain", "<p>no title</p>");
  // With no title element, the page's URI becomes the title.
  EXPECT_EQ(LoadAndWait(SiteUri("/plain")), (Events{L"content", L"title http://site.test/plain", L"finished 1 0 200"}));
  // Same title again: no title report.
  EXPECT_EQ(LoadAndWait(SiteUri("/plain")), (Events{L"content", L"finished 1 0 200"}));
  // about:blank has no HTTP answer, so its status field is 0.
  EXPECT_EQ(LoadAndWait(L"about:blank"), (Events{L"content", L"title about:blank", L"finished 1 0 0"}));
}

TEST_F(EngineTest, GbkPageDecodesThroughCodePage936) {
  Route response;
  response.headers = "Content-Type: text/html; charset=gb2312\r\n";
  response.body = "<title>\xD6\xD0\xCE\xC4</title>";
  server_.Serve("/gbk", response);
  server_.Serve("/meta",
                "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\"><title>\xD6\xD0</title>");
  LoadAndWait(SiteUri("/gbk"));
  EXPECT_EQ(engine_->Title(), L"\x4E2D\x6587");
  // This route replaces the earlier /meta route before /meta is loaded, so the load sees only a
  // bare meta charset and no Content-Type header.
  Route bare;
  bare.body = "<meta charset=gbk><title>\xD6\xD0</title>";
  server_.Serve("/meta", bare);
  LoadAndWait(SiteUri("/meta"));
  EXPECT_EQ(engine_->Title(), L"\x4E2D");
}

TEST_F(EngineTest, RedirectsAreFollowedThroughTheHostMapping) {
  Route moved;
  moved.status = 302;
  moved.headers = "Location: http://site.test/new\r\n";
  server_.Serve("/old", moved);
  server_.Serve("/new", "<title>New</title>");
  EXPECT_EQ(LoadAndWait(SiteUri("/old")), (Events{L"content", L"title New", L"finished 1 0 200"}));
  // Both requests reached the local server, yet the Host header keeps the page's host name.
  EXPECT_EQ(server_.Paths(), (std::vector<std::string>{"/old", "/new"}));
  // Mapped, the request still names the page's host, as Chromium sends it.
  EXPECT_EQ(server_.Hosts(), (std::vector<std::string>{"site.test", "site.test"}));
}

struct FailureCase {
  std::wstring uri;
  Events events;
};

TEST_F(EngineTest, FailuresShowAnErrorPageAndReportTheirStatus) {
  server_.Serve("/missing", Route{404, "", ""});
  server_.Serve("/broken", Route{500, "Content-Type: text/html\r\n", "<title>Server page</title>"});
  // Connecting to a port with nothing listening gives the refused case, which has no HTTP status.
  const std::wstring refused = L"http://127.0.0.1:" + std::to_wstring(ClosedLoopbackPort()) + L"/";
  // The cases run in order on one engine, and an unchanged title is not reported again, so each
  // expected list depends on the title the case before it left.
  const FailureCase cases[] = {
      {refused, {L"content error page", L"title 127.0.0.1", L"finished 0 12 0"}},
      {SiteUri("/missing"), {L"content error page", L"title site.test", L"finished 0 0 404"}},
      {SiteUri("/broken"), {L"content error page", L"finished 0 0 500"}},
  };
  for (const FailureCase& test : cases) EXPECT_EQ(LoadAndWait(test.uri), test.events) << test.uri;
}

TEST(EngineHostRules, NotFoundRuleGivesHostNameNotResolved) {
  RecordingHost host;
  PageEngineSettings settings;
  // The rule maps gone.test to ~NOTFOUND, so the name does not resolve; its finished report has a
  // different second field from the refused case.
  settings.browserArguments = L"--host-resolver-rules=\"MAP gone.test ~NOTFOUND\"";
  std::unique_ptr<PageEngine> engine = CreateBuiltInEngine(host, settings);
  // The host needs the engine pointer before Load, because reports go back through it.
  host.engine = engine.get();
  engine->Load(L"http://gone.test/");
  ASSERT_TRUE(PumpUntil([&] { return host.events.size() == 3; }));
  EXPECT_EQ(host.events, (Events{L"content error page", L"title gone.test", L"finished 0 13 0"}));
}

TEST_F(EngineTest, AbandonedLoadsNeverReport) {
  server_.Serve("/a", "<title>A</title>");
  server_.Serve("/b", "<title>B</title>");
  // Starting /b drops this load of /a, so only /b reports.
  engine_->Load(SiteUri("/a"));
  EXPECT_EQ(LoadAndWait(SiteUri("/b")), (Events{L"content", L"title B", L"finished 1 0 200"}));
  host_.events.clear();
  engine_->Load(SiteUri("/a"));
  // Stop and then a new Load, followed by destroying the engine, must leave nothing to report.
  // host_.engine is cleared so no report can reach a dead engine, and 500 ms of pumping shows none
  // arrives late.
  engine_->Stop();
  engine_->Load(SiteUri("/b"));
  engine_.reset();
  host_.engine = nullptr;
  PumpFor(500);
  EXPECT_TRUE(host_.events.empty());
}

TEST_F(EngineTest, ClickOnAPaintedLinkAsksToNavigateThere) {
  server_.Serve("/links", "<h1>Heading</h1><p>Plain text before the link.</p><p><a href='/next?x=1'>Next page</a></p>");
  LoadAndWait(SiteUri("/links"));
  const int width = 400, height = 300;
  const std::vector<COLORREF> pixels = PaintPage(*engine_, width, height);
  // FirstLinkPixel looks for the blue link colour; a negative x means no link was painted.
  const POINT link = FirstLinkPixel(pixels, width);
  size_t dark = 0;
  for (COLORREF pixel : pixels) dark += pixel == RGB(0, 0, 0);
  EXPECT_GT(dark, 50u) << "no black text painted";
  ASSERT_GE(link.x, 0) << "no blue link painted";

  host_.events.clear();
  // The bottom-right corner is empty, so this click must ask for nothing, leaving the link click
  // as the only source of events.
  engine_->OnInput(PageInput::Click(POINT{width - 2, height - 2}));
  engine_->OnInput(PageInput::Click(link));
  EXPECT_TRUE(host_.events.empty()) << "reported inside OnInput";
  ASSERT_TRUE(PumpUntil([this] { return !host_.events.empty(); }));
  // The extra 50 ms shows the link click yields exactly one request, marked as coming from the
  // user.
  PumpFor(50);
  EXPECT_EQ(host_.events, (Events{L"navigate http://site.test/next?x=1 user"}));
}

TEST(PageFontsTest, ChosenFaceHasChineseGlyphs) {
  const PageFonts fonts;
  EXPECT_FALSE(fonts.FaceName().empty()) << "no CJK-capable face installed";
  HDC screen = GetDC(nullptr);
  for (int level : {0, 1}) {
    const HGDIOBJ old = SelectObject(screen, fonts.Font(level, false));
    WORD glyphs[4] = {};
    // With GGI_MARK_NONEXISTING_GLYPHS, any character the face lacks gets index 0xFFFF. Both font
    // levels are checked, and the old object is put back before the DC is released.
    ASSERT_EQ(GetGlyphIndicesW(screen, L"\x4E2D\x6587\x7FE0\x9E2E", 4, glyphs, GGI_MARK_NONEXISTING_GLYPHS), 4u);
    for (WORD glyph : glyphs) EXPECT_NE(glyph, 0xFFFF) << "level " << level;
    SelectObject(screen, old);
  }
  ReleaseDC(nullptr, screen);
}

TEST_F(EngineTest, MultiMegabytePageIsPaintedAndScrolledInTime) {
  std::string page = "<title>Big</title>";
  // 3u << 20 is 3,145,728 bytes of repeated paragraphs, each holding a link and an unclosed bold
  // tag.
  for (int i = 0; page.size() < (3u << 20); ++i) {
    page += "<p>" + std::to_string(i) +
            " \xE6\xAE\xB5\xE8\x90\xBD paragraph with some words <a href=/x>link</a> and <b>bold";
  }
  server_.Serve("/big", page);
  // One paragraph of two megabytes: its lines must not each search the rest of it.
  std::string paragraph = "<title>Big</title><p>";
  // One paragraph of 2u << 20, or 2,097,152 bytes, tests the line-breaking cost that the comment
  // above describes.
  for (int i = 0; paragraph.size() < (2u << 20); ++i) paragraph += std::to_string(i) + " \xE6\xAE\xB5 word ";
  server_.Serve("/paragraph", paragraph);
  for (const char* path : {"/big", "/paragraph"}) {
    LoadAndWait(SiteUri(path));
    const DWORD start = GetTickCount();
    const std::vector<COLORREF> top = PaintPage(*engine_, 300, 200);
    // Ten wheel notches downwards; the scrolled paint must differ from the top one, and both
    // paints together with the scroll must finish within 20 seconds.
    engine_->OnInput(PageInput::Wheel(-WHEEL_DELTA * 10));
    const std::vector<COLORREF> scrolled = PaintPage(*engine_, 300, 200);
    EXPECT_LT(GetTickCount() - start, 20000u) << path;
    EXPECT_NE(top, scrolled) << path;
    EXPECT_EQ(engine_->Title(), L"Big");
  }
}

}  // namespace
