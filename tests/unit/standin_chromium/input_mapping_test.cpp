// The Chromium engine's pure mappings: mouse input as Input.dispatchMouseEvent takes it, which
// keys paste, and the Fetch domain's patterns and paused requests under the host rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/chromium/fetch_requests.h"
#include "engine/chromium/key_event.h"
#include "engine/chromium/mouse_event.h"
#include "engine/chromium/page_scripts.h"

namespace {

// Takes the input by value and returns the changed copy, so a row's modifiers never reach the
// caller's input.
PageInput WithModifiers(PageInput input, bool shift, bool control, bool alt) {
  input.shift = shift;
  input.control = control;
  input.alt = alt;
  return input;
}

// Press and release count one click and a move none; Shift alone gives modifiers 8, and Ctrl with
// Alt gives 3. Mouse without a button argument means the left button. A wheel delta of 120 becomes
// deltaY -120, sign flipped, with the point set on the input beforehand because Wheel takes only
// the delta.
TEST(MouseEvent, ParamsForEachKindOfMouseInput) {
  using Kind = PageInput::Kind;
  PageInput wheel = PageInput::Wheel(120);
  wheel.point = POINT{5, 6};
  const struct {
    const char* name;
    PageInput input;
    const char* json;
  } rows[] = {
      {"a left press", PageInput::Mouse(Kind::kMouseDown, POINT{10, 20}),
       R"({"type":"mousePressed","x":10,"y":20,"button":"left","modifiers":0,"clickCount":1})"},
      {"a right release with Shift", WithModifiers(PageInput::Mouse(Kind::kMouseUp, POINT{1, 2}, PageInput::Button::kRight), true, false, false),
       R"({"type":"mouseReleased","x":1,"y":2,"button":"right","modifiers":8,"clickCount":1})"},
      {"a move counts no click", PageInput::Mouse(Kind::kMouseMove, POINT{3, 4}, PageInput::Button::kNone),
       R"({"type":"mouseMoved","x":3,"y":4,"button":"none","modifiers":0})"},
      {"a middle press with Ctrl and Alt", WithModifiers(PageInput::Mouse(Kind::kMouseDown, POINT{0, 0}, PageInput::Button::kMiddle), false, true, true),
       R"({"type":"mousePressed","x":0,"y":0,"button":"middle","modifiers":3,"clickCount":1})"},
      {"the wheel away from the user scrolls up", wheel,
       R"({"type":"mouseWheel","x":5,"y":6,"deltaX":0,"deltaY":-120,"modifiers":0})"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.json, MouseEventParams(row.input).Write());
  }
}

// Only Ctrl+V and Shift+Insert paste, and only with no other modifier down: adding Shift to
// Ctrl+V, adding Alt to either, or using Ctrl instead of Shift with Insert stops it.
TEST(KeyEvent, CtrlVAndShiftInsertPasteOnlyWithoutOtherModifiers) {
  PageInput press;
  press.kind = PageInput::Kind::kKeyDown;
  const struct {
    UINT key;
    bool shift, control, alt, paste;
  } rows[] = {
      {'V', false, true, false, true},       {VK_INSERT, true, false, false, true},
      {'V', false, false, false, false},     {'V', true, true, false, false},
      {'V', false, true, true, false},       {VK_INSERT, false, true, false, false},
      {VK_INSERT, true, false, true, false}, {'C', false, true, false, false},
  };
  for (const auto& row : rows) {
    press.virtualKey = row.key;
    EXPECT_EQ(row.paste, IsPasteKey(WithModifiers(press, row.shift, row.control, row.alt)))
        << row.key << " shift " << row.shift << " control " << row.control << " alt " << row.alt;
  }
}

// The rules come from the command-line switch text. A mapped URL takes the rule's host and port
// and loses its fragment; host matching ignores case; a target without a port keeps the URL's own
// (81); and a wildcard rule reaches subdomains. Unmapped URLs, a data: URL that merely contains a
// mapped host name, and a ~NOTFOUND host all come back unchanged, the last with notFound set.
TEST(FetchRequests, MappedUrlsGoWhereTheHostRulesSay) {
  const std::vector<HostRule> rules =
      ParseHostResolverRules(L"--host-resolver-rules=\"MAP cuixiao.club 127.0.0.1:8080, MAP gone.test ~NOTFOUND, "
                             L"MAP *.v6.test [::1]\"");
  const struct {
    const char* url;
    const char* mapped;
    bool notFound;
  } rows[] = {
      {"http://cuixiao.club/a?b=1#top", "http://127.0.0.1:8080/a?b=1", false},
      {"https://CuiXiao.Club:444/", "https://127.0.0.1:8080/", false},
      {"http://x.v6.test:81/p", "http://[::1]:81/p", false},
      {"http://other.test/#top", "http://other.test/#top", false},
      {"http://gone.test/", "http://gone.test/", true},
      {"data:text/plain,cuixiao.club", "data:text/plain,cuixiao.club", false},
  };
  for (const auto& row : rows) {
    // Start from the opposite of the expected flag, so the check proves MappedUrl writes notFound
    // on every path.
    bool notFound = !row.notFound;
    EXPECT_EQ(row.mapped, MappedUrl(rules, row.url, &notFound)) << row.url;
    EXPECT_EQ(row.notFound, notFound) << row.url;
  }
  // With no rules, the URL, fragment included, comes back as given, and notFound is still cleared.
  bool notFound = true;
  EXPECT_EQ("http://cuixiao.club/#x", MappedUrl({}, "http://cuixiao.club/#x", &notFound));
  EXPECT_FALSE(notFound);
}

TEST(FetchRequests, PatternsPathsAndPostedBodies) {
  const std::vector<HostRule> rules = ParseHostResolverRules(L"--host-resolver-rules=\"MAP a.test 127.0.0.1:1\"");
  // The patterns are every document, anything on the host-call path, and then two per mapped host:
  // one for URLs without a port and one for URLs with a port.
  EXPECT_EQ(std::string(R"([{"urlPattern":"*","resourceType":"Document"},{"urlPattern":"*)") + kHostCallPath +
                R"(*"},{"urlPattern":"*://a.test/*"},{"urlPattern":"*://a.test:*"}])",
            FetchPatterns(rules).Write());

  // PathOf drops the query and fragment, gives / for a URL with no path, and gives empty text for
  // about:blank.
  EXPECT_EQ(L"/a/b", PathOf("http://h.test/a/b?c=1#d"));
  EXPECT_EQ(L"/", PathOf("https://h.test"));
  EXPECT_EQ(L"", PathOf("about:blank"));

  // postData wins when present. Otherwise the base64 postDataEntries are decoded and joined: the
  // first two make hello, and the entry that is not valid base64 adds nothing.
  EXPECT_EQ("plain", PostDataOf(*Json::Parse(R"({"postData":"plain","postDataEntries":[{"bytes":"eA=="}]})")));
  EXPECT_EQ("hello", PostDataOf(*Json::Parse(R"({"postDataEntries":[{"bytes":"aGVs"},{"bytes":"bG8="},{"bytes":"!"}]})")));
  EXPECT_EQ("", PostDataOf(Json::Object()));
}

}  // namespace
