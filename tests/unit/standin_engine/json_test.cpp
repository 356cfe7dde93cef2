/*
 * Tests the engine's JSON value type: parsing a table of accepted and refused texts, writing
 * numbers and strings as JavaScript would, limiting nesting depth, collapsing repeated names, and
 * building and querying values in place. Most checks round-trip, so a text is parsed with
 * Json::Parse, written back with Write and compared with the expected text. A last test checks the
 * wide and UTF-8 conversions from base/text.h.
 */
#include "engine/json.h"
#include "base/text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Parsed text written back: "" marks text the parser must refuse.
struct ParseCase {
  // Input handed to Json::Parse as written, including raw whitespace and control bytes.
  const char* text;
  // Expected Write output; a case is a refusal case when its first character is the terminator.
  const char* written;
};

// Accepted rows also show how values come out on write: -0 becomes 0, -12.5e1 becomes -125, 1e400
// overflows to infinity and writes as null, and -1e-400 underflows to 0. A lone or reversed
// surrogate escape is accepted and written as a substitute sequence rather than refused, while a
// valid pair is joined into one character.
const ParseCase kParseCases[] = {
    // Scalars, with the whitespace JSON allows around them.
    {"null", "null"},
    {" \t\r\ntrue\n", "true"},
    {"false", "false"},
    {"0", "0"},
    {"-0", "0"},
    {"5", "5"},
    {"-12.5e1", "-125"},
    {"3.75", "3.75"},
    {"1E21", "1e+21"},
    {"0.000001", "0.000001"},
    {"1e-7", "1e-7"},
    {"123456789012345678901", "123456789012345680000"},
    {"1e400", "null"},  // Infinity, which JSON writes as null
    {"-1e-400", "0"},
    // Strings: every escape, \u in both cases, surrogates paired and alone.
    {R"("a\"b\\c\/d\b\f\n\r\t")", R"("a\"b\\c/d\b\f\n\r\t")"},
    {R"("\u00e9\u4E2D")", "\"\xC3\xA9\xE4\xB8\xAD\""},
    {"\"\xE4\xB8\xAD\"", "\"\xE4\xB8\xAD\""},
    {R"("\ud83d\ude00")", "\"\xF0\x9F\x98\x80\""},
    {R"("\ud83dx")", "\"\xEF\xBF\xBDx\""},
    {R"("\ude00\ud83d")", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
    {R"("\ud83d\ud83d\ude00")", "\"\xEF\xBF\xBD\xF0\x9F\x98\x80\""},
    {R"("\ud83d\u0041")", "\"\xEF\xBF\xBD" "A\""},
    {R"("\u0000")", R"("\u0000")"},
    // Containers; a repeated name keeps its first place and its last value, as in JSON.parse.
    {R"( { "a" : [ 1 , { } , [ ] ] , "b" : null } )", R"({"a":[1,{},[]],"b":null})"},
    {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
    {R"([[],[[]],{"":""}])", R"([[],[[]],{"":""}])"},
    // Malformed.
    {"", ""},
    {" ", ""},
    {"nul", ""},
    {"True", ""},
    {"nulls", ""},
    {"01", ""},
    {"-", ""},
    {"1.", ""},
    {".5", ""},
    {"1e", ""},
    {"1e+", ""},
    {"+1", ""},
    {"0x10", ""},
    {"NaN", ""},
    {"Infinity", ""},
    {"[1,]", ""},
    {"[,1]", ""},
    {"[1 2]", ""},
    {"[1]]", ""},
    {"[", ""},
    {"{", ""},
    {R"({"a"})", ""},
    {R"({"a":})", ""},
    {R"({"a":1,})", ""},
    {"{a:1}", ""},
    {"{1:1}", ""},
    {"{} {}", ""},
    {"'a'", ""},
    {R"("abc)", ""},
    {"\"a\nb\"", ""},
    {R"("\x")", ""},
    {R"("\u12")", ""},
    {R"("\u12G4")", ""},
    {"\"\\", ""},
    {"1 // comment", ""},
};

// One pass over the table; the input text is streamed into each failure message so a failing row
// can be found.
TEST(JsonParse, ReadsWhatJsonAllowsAndRefusesTheRest) {
  for (const ParseCase& entry : kParseCases) {
    const std::optional<Json> parsed = Json::Parse(entry.text);
    if (*entry.written == '\0') {
      EXPECT_FALSE(parsed) << entry.text;
      continue;
    }
    EXPECT_TRUE(parsed) << entry.text;
    // EXPECT_TRUE does not stop the loop, so this guard keeps a failed parse from being
    // dereferenced while later rows still run.
    if (parsed) {
      EXPECT_EQ(entry.written, parsed->Write()) << entry.text;
    }
  }
}

// Depth 256 of arrays or of objects is accepted and 257 is refused. A million unclosed brackets
// must also be refused, and the test only finishes if the parser gives up without overflowing the
// stack.
TEST(JsonParse, NestingStopsAt256WithoutExhaustingTheStack) {
  // Builds depth copies of open, then inner, then depth copies of close; depth 2 with "[", "1",
  // "]" gives "[[1]]".
  const auto nested = [](std::size_t depth, const char* open, const char* inner, const char* close) {
    std::string text;
    for (std::size_t level = 0; level < depth; ++level) text += open;
    text += inner;
    for (std::size_t level = 0; level < depth; ++level) text += close;
    return text;
  };
  EXPECT_TRUE(Json::Parse(nested(256, "[", "1", "]")));
  EXPECT_FALSE(Json::Parse(nested(257, "[", "1", "]")));
  EXPECT_TRUE(Json::Parse(nested(256, R"({"a":)", "1", "}")));
  EXPECT_FALSE(Json::Parse(nested(257, R"({"a":)", "1", "}")));
  // Far too deep, and never closed: refused, not a stack overflow.
  EXPECT_FALSE(Json::Parse(std::string(1000000, '[')));

  // The deepest accepted nesting must keep its innermost value: 256 steps of [0] reach the string
  // x.
  const std::optional<Json> deepest = Json::Parse(nested(256, "[", "\"x\"", "]"));
  ASSERT_TRUE(deepest);
  const Json* walk = &*deepest;
  // std::size_t{0} selects the array-index overload of operator[]; a plain 0 could also convert to
  // a pointer and match the name overload.
  for (int level = 0; level < 256; ++level) walk = &(*walk)[std::size_t{0}];
  EXPECT_EQ("x", walk->String());
}

TEST(JsonParse, ManyRepeatedNamesCollapseToTheLastValue) {
  // Enough members to need more than a pairwise scan; a quadratic one would take minutes.
  std::string text = "{";
  // Names cycle k0, k1, k2, so the last k0 is 99999 (99999 % 3 == 0), the last k1 is 99997 and the
  // last k2 is 99998. Each name stays where it first appeared, ahead of end.
  for (int index = 0; index < 100000; ++index) {
    text += "\"k" + std::to_string(index % 3) + "\":" + std::to_string(index) + ",";
  }
  text += "\"end\":true}";
  const std::optional<Json> parsed = Json::Parse(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(R"({"k0":99999,"k1":99997,"k2":99998,"end":true})", parsed->Write());
}

TEST(JsonWrite, NumbersAsJavaScriptWritesThem) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  // Plain notation runs from 1e-6 up to below 1e21, and exponent form is used outside that range.
  // Digits are the fewest that read back to the same double: 0.1 + 0.2 needs 17, and
  // 9007199254740993 is stored as 9007199254740992.
  const struct {
    double value;
    const char* written;
  } cases[] = {
      {5, "5"},
      {-42, "-42"},
      {3.75, "3.75"},
      {0.5, "0.5"},
      {-0.0, "0"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e20, "100000000000000000000"},
      {1e21, "1e+21"},
      {-1.5e21, "-1.5e+21"},
      {9007199254740993.0, "9007199254740992"},
      {1.5e-6, "0.0000015"},
      {1e-7, "1e-7"},
      {1.23456e-8, "1.23456e-8"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {nan, "null"},
      {infinity, "null"},
      {-infinity, "null"},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(entry.written, Json(entry.value).Write()) << entry.written;
    // NaN and the infinities write as null, which does not parse back to a number, so only finite
    // values are round-tripped. -0.0 passes because it compares equal to the 0 read back.
    if (std::isfinite(entry.value)) {
      const std::optional<Json> back = Json::Parse(entry.written);
      ASSERT_TRUE(back) << entry.written;
      EXPECT_EQ(entry.value, back->Number()) << entry.written;
    }
  }
}

TEST(JsonWrite, NumbersIgnoreTheCLocale) {
  // A host that sets a locale with a decimal comma must not change the protocol's numbers.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  // The test needs a locale name the C runtime accepts; if it is unavailable the ASSERT ends the
  // test before anything changes.
  ASSERT_NE(nullptr, std::setlocale(LC_ALL, "German"));
  const std::string written = Json(3.75).Write();
  const std::optional<Json> parsed = Json::Parse("[2.5e-1]");
  // Restored before any check, so the ASSERT below cannot return early and leave later tests
  // running under a decimal-comma locale.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ("3.75", written);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(0.25, (*parsed)[std::size_t{0}].Number());
}

TEST(JsonWrite, StringsEscapeQuotesBackslashesAndControlCharacters) {
  static const char kText[] = "q\" b\\ nul\0 us\x1f del\x7f \xE4\xB8\xAD \xE2\x80\xA8";
  // sizeof minus one keeps the embedded NUL and the bytes after it, which the const char*
  // constructor would cut off.
  const std::string text(kText, sizeof kText - 1);
  // Only the quote, the backslash and bytes below 0x20 are escaped; 0x7f and every byte above it
  // pass through unchanged.
  EXPECT_EQ("\"q\\\" b\\\\ nul\\u0000 us\\u001f del\x7f \xE4\xB8\xAD \xE2\x80\xA8\"", Json(text).Write());
  const std::optional<Json> back = Json::Parse(Json(text).Write());
  ASSERT_TRUE(back);
  EXPECT_EQ(text, back->String());
}

// Object keeps insertion order, and Set on an existing name replaces its value in place. Indexing
// anything missing or of the wrong kind yields null, and null can be indexed again, so lookup
// chains never fail.
TEST(JsonBuild, MembersKeepOrderAndLookupsChainThroughMissingValues) {
  Json message = Json::Object({{"id", 7}, {"method", "Page.navigate"}});
  message.Set("params", Json::Object({{"url", "about:blank"}, {"flags", Json::Array({true, Json(), 1.5})}}));
  message.Set("id", 8);  // replaces in place
  EXPECT_EQ(R"({"id":8,"method":"Page.navigate","params":{"url":"about:blank","flags":[true,null,1.5]}})",
            message.Write());

  EXPECT_EQ("about:blank", message["params"]["url"].String());
  EXPECT_TRUE(message["params"]["missing"]["deeper"][std::size_t{3}].IsNull());
  EXPECT_TRUE(message["params"]["flags"][std::size_t{9}].IsNull());
  EXPECT_TRUE(message["method"]["not an object"].IsNull());
  EXPECT_EQ(8, message["id"].Number());
  // Number on a string returns the fallback -1; String on a number returns empty, and Items and
  // Members return empty on values that are not arrays or objects.
  EXPECT_EQ(-1, message["method"].Number(-1));
  EXPECT_TRUE(message["id"].Bool(true));
  EXPECT_EQ("", message["id"].String());
  EXPECT_TRUE(message["id"].Items().empty());
  EXPECT_TRUE(message["params"]["flags"].Members().empty());
  EXPECT_TRUE(message.Has("params"));
  EXPECT_FALSE(message.Has("result"));

  // Take moves the value out and leaves null under the name; the name stays, so Has still reports
  // it.
  Json params = message.Take("params");
  EXPECT_EQ("about:blank", params["url"].String());
  EXPECT_TRUE(message["params"].IsNull());
  EXPECT_TRUE(message.Has("params"));

  // A default Json is null; Push makes it an array and returns the value so calls chain. Set on
  // the number 5 turns it into an object and drops the number.
  Json list;
  list.Push(1).Push("two");
  Json reused(5);
  reused.Set("now", "an object");
  EXPECT_EQ(R"([1,"two"])", list.Write());
  EXPECT_EQ(R"({"now":"an object"})", reused.Write());
}

// Every pair must convert both ways, including a surrogate pair and an embedded NUL that only
// length-aware strings keep. A lone high surrogate and an invalid byte are both replaced rather
// than refused.
TEST(Utf8, ConvertsBothWaysWithWinesConversions) {
  const struct {
    std::wstring wide;
    std::string utf8;
  } cases[] = {
      {L"", ""},
      {L"plain", "plain"},
      {L"\x4E2D\x6587", "\xE4\xB8\xAD\xE6\x96\x87"},
      {L"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      {std::wstring(L"a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(entry.utf8, ToUtf8(entry.wide));
    EXPECT_EQ(entry.wide, FromUtf8(entry.utf8));
  }
  EXPECT_EQ("a\xEF\xBF\xBD" "b", ToUtf8(L"a\xD800" L"b"));
  EXPECT_EQ(L"a\xFFFD" L"b", FromUtf8("a\xFF" "b"));
}

}  // namespace
