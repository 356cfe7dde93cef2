/*
 * Reads and writes JSON text for the Json type, which holds a kind tag with a bool, number,
 * string, item list or member list. Parse runs a JsonReader that keeps open containers on an
 * explicit stack and fails on trailing text, nesting deeper than 256, raw control characters or
 * bad escapes; repeated object names are merged as each object closes. Write walks a value
 * recursively, escaping strings and formatting numbers as JavaScript's JSON.stringify does. The
 * read accessors answer a fallback or a reference to one shared default value when the kind, key
 * or index does not fit. Set and Push first turn a value of another kind into an empty object or
 * array.
 */
#include "engine/json.h"

#include <windows.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>

namespace {

// The most containers that may be open at once; the opening bracket that would make one more fails
// the whole parse.
constexpr std::size_t kMaxDepth = 256;

// A function-local static, built on first use; its string, item list and member list are the empty
// results the accessors hand out by reference, valid for the life of the program.
const Json& NullValue() {
  static const Json value;
  return value;
}

// As JSON.parse does, a repeated name keeps its first place and takes the last value.
void DropRepeatedMembers(std::vector<Json::Member>& members) {
  const std::size_t count = members.size();
  if (count < 2) return;
  // Marks the later occurrences; merge moves each one's value into the slot of the first
  // occurrence. Example: {"a":1,"b":2,"a":3} becomes {"a":3,"b":2}.
  std::vector<bool> dropped(count);
  bool any = false;
  const auto merge = [&](std::size_t first, std::size_t later) {
    members[first].second = std::move(members[later].second);
    dropped[later] = any = true;
  };
  // Up to 16 members the pairwise scan is cheap; the first undropped match is the occurrence that
  // keeps its place.
  if (count <= 16) {
    for (std::size_t later = 1; later < count; ++later) {
      for (std::size_t first = 0; first < later; ++first) {
        if (!dropped[first] && members[first].first == members[later].first) {
          merge(first, later);
          break;
        }
      }
    }
  } else {
    // Hostile text can hold thousands of members: no quadratic scan.
    std::unordered_map<std::string_view, std::size_t> seen;
    seen.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
      // emplace keeps the first index on a repeat and hands it back. The string_view keys point at
      // member names, which stay put because only values move before the map goes out of scope.
      const auto placed = seen.emplace(members[index].first, index);
      if (!placed.second) merge(placed.first->second, index);
    }
  }
  if (!any) return;
  // Compacts in place, keeping the survivors in their order.
  std::size_t kept = 0;
  for (std::size_t index = 0; index < count; ++index) {
    if (dropped[index]) continue;
    if (kept != index) members[kept] = std::move(members[index]);
    ++kept;
  }
  members.resize(kept);
}

// One, two, three or four bytes by range; example: 0xE9 gives C3 A9. Callers pass at most
// 0x10FFFF, the largest code point a surrogate pair can form.
void AppendUtf8(std::string& out, std::uint32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number's value when from_chars finds it out of range: JSON.parse gives the infinities for
// overflow and zero for underflow.
double OutOfRange(std::string_view text) {
  // Works out the decimal magnitude alone. Example: "1e400" has one integer digit (magnitude 0),
  // plus exponent 400, so positive infinity; "0.0001e-400" has three zeros after the point
  // (magnitude -4), minus 400, so zero.
  const bool negative = text[0] == '-';
  std::size_t pos = negative ? 1 : 0;
  long long magnitude = 0;
  bool leading = true;
  long long integerDigits = 0;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
    if (leading && text[pos] == '0') continue;
    leading = false;
    ++integerDigits;
  }
  if (integerDigits > 0) {
    magnitude = integerDigits - 1;
  } else if (pos < text.size() && text[pos] == '.') {
    long long zeros = 0;
    for (++pos; pos < text.size() && text[pos] == '0'; ++zeros, ++pos) {
    }
    magnitude = -(zeros + 1);
  }
  while (pos < text.size() && text[pos] != 'e' && text[pos] != 'E') ++pos;
  // The fraction digits, passed over above, do not change the magnitude; only the exponent adds to
  // it.
  if (pos < text.size()) {
    ++pos;
    const bool negativeExponent = text[pos] == '-';
    if (text[pos] == '-' || text[pos] == '+') ++pos;
    long long exponent = 0;
    // Clamped at 1e9, so a long run of exponent digits cannot overflow the long long.
    for (; pos < text.size(); ++pos) exponent = std::min<long long>(exponent * 10 + (text[pos] - '0'), 1000000000);
    magnitude += negativeExponent ? -exponent : exponent;
  }
  // Reached only when from_chars reported out of range, so a positive magnitude means overflow and
  // anything else underflow.
  const double value = magnitude > 0 ? HUGE_VAL : 0.0;
  return negative ? -value : value;
}

// The short escapes, where JSON.stringify writes them; the other controls go as \u00XX.
const char* ShortEscape(unsigned char c) {
  // The letter after the backslash; '"' and '\\' are handled by WriteString itself.
  switch (c) {
    case '\b': return "b";
    case '\f': return "f";
    case '\n': return "n";
    case '\r': return "r";
    case '\t': return "t";
    default: return nullptr;
  }
}

void WriteString(const std::string& text, std::string& out) {
  out += '"';
  std::size_t plain = 0;
  for (std::size_t index = 0; index < text.size(); ++index) {
    const unsigned char c = static_cast<unsigned char>(text[index]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text, plain, index - plain);
    const char* const shortEscape = ShortEscape(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (shortEscape) {
      out += '\\';
      out += shortEscape;
    } else {
      static const char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
    plain = index + 1;
  }
  out.append(text, plain, std::string::npos);
  out += '"';
}

// As JavaScript's Number.prototype.toString: the shortest digits that read back the same, in
// plain notation from 1e-6 up to 1e21, in exponent notation beyond. to_chars keeps this free of
// the C locale, which snprintf is not.
void WriteNumber(double value, std::string& out) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  if (value == 0) {  // also -0, as JSON.stringify writes it
    out += '0';
    return;
  }
  // Scientific format without a precision gives the shortest digits that read back the same, e.g.
  // 1234.5 gives "1.2345e+03"; 32 bytes hold the longest such form.
  char scientific[32];
  const auto written = std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific);
  const char* end = written.ptr;
  const char* at = scientific;
  if (*at == '-') {
    out += '-';
    ++at;
  }
  std::string digits;
  for (; at < end && *at != 'e'; ++at) {
    if (*at != '.') digits += *at;
  }
  ++at;  // 'e'
  // from_chars does not accept a leading '+', so it is skipped; a '-' is left for from_chars to
  // read.
  if (at < end && *at == '+') ++at;
  int exponent = 0;
  std::from_chars(at, end, exponent);
  // Example traces: 1234.5 has digits "12345", n = 4, k = 5, so "1234.5"; 123000 has k = 3, n = 6,
  // so "123000"; 1e-6 has n = -5, so "0.000001"; 1e21 has n = 22, so "1e+21"; 1.5e-7 has n = -6,
  // so "1.5e-7".
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;  // value = 0.digits * 10^n
  if (k <= n && n <= 21) {
    out += digits;
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out.append(digits, 0, static_cast<std::size_t>(n));
    out += '.';
    out.append(digits, static_cast<std::size_t>(n), std::string::npos);
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out.append(digits, 1, std::string::npos);
    }
    out += n - 1 < 0 ? "e-" : "e+";
    out += std::to_string(std::abs(n - 1));
  }
}

// Recursion depth follows the value's nesting; members are written in their stored order.
void WriteValue(const Json& value, std::string& out) {
  switch (value.kind()) {
    case Json::Kind::kNull:
      out += "null";
      break;
    case Json::Kind::kBool:
      out += value.Bool() ? "true" : "false";
      break;
    case Json::Kind::kNumber:
      WriteNumber(value.Number(), out);
      break;
    case Json::Kind::kString:
      WriteString(value.String(), out);
      break;
    case Json::Kind::kArray: {
      out += '[';
      bool first = true;
      for (const Json& item : value.Items()) {
        if (!first) out += ',';
        first = false;
        WriteValue(item, out);
      }
      out += ']';
      break;
    }
    case Json::Kind::kObject: {
      out += '{';
      bool first = true;
      for (const Json::Member& member : value.Members()) {
        if (!first) out += ',';
        first = false;
        WriteString(member.first, out);
        out += ':';
        WriteValue(member.second, out);
      }
      out += '}';
      break;
    }
  }
}

}  // namespace

// Reads without recursion: open containers wait on an explicit stack, so hostile nesting costs
// heap, bounded by the depth limit, and never the thread's stack.
class JsonReader {
 public:
  // Keeps only a view, so the text must outlive the reader; Parse uses it within a single call.
  explicit JsonReader(std::string_view text) : text_(text) {}

  // Each pass of the outer loop starts one value. An opening bracket pushes a container and goes
  // round again; a finished value falls into the inner loop, which places it and closes every
  // container whose closer follows. Example: "[1,[2]]" pushes, places 1, pushes, places 2, then
  // closes both.
  std::optional<Json> Read() {
    struct Open {
      Json value;
      std::string key;  // the member whose value comes next
    };
    std::vector<Open> open;
    for (;;) {
      SkipSpace();
      if (AtEnd()) return std::nullopt;
      Json value;
      const char c = text_[pos_];
      if (c == '{' || c == '[') {
        // Checked before the push, so the stack never holds more than kMaxDepth entries.
        if (open.size() == kMaxDepth) return std::nullopt;
        ++pos_;
        open.push_back({c == '{' ? Json::Object() : Json::Array(), {}});
        SkipSpace();
        // An empty container is finished at once and is placed like any other value.
        if (!AtEnd() && text_[pos_] == (c == '{' ? '}' : ']')) {
          ++pos_;
          value = std::move(open.back().value);
          open.pop_back();
        } else {
          // An object's first key is read here; later keys are read after each comma.
          if (c == '{' && !ReadKey(open.back().key)) return std::nullopt;
          continue;
        }
      } else if (!ReadScalar(value)) {
        return std::nullopt;
      }
      // Place the value, closing every container that ends after it.
      for (;;) {
        SkipSpace();
        // With nothing open the value is the whole document, and anything left but white space
        // fails it.
        if (open.empty()) {
          if (!AtEnd()) return std::nullopt;
          return value;
        }
        Open& top = open.back();
        const bool isObject = top.value.kind_ == Json::Kind::kObject;
        if (isObject) {
          top.value.members_.emplace_back(std::move(top.key), std::move(value));
        } else {
          top.value.items_.push_back(std::move(value));
        }
        // After a value only a comma or the matching closer may follow; a missing one or the other
        // closer fails the parse.
        if (AtEnd()) return std::nullopt;
        const char next = text_[pos_++];
        if (next == ',') {
          if (isObject && !ReadKey(top.key)) return std::nullopt;
          break;
        }
        if (next != (isObject ? '}' : ']')) return std::nullopt;
        // Repeats are merged once, when the object closes, over all its members.
        if (isObject) DropRepeatedMembers(top.value.members_);
        value = std::move(top.value);
        open.pop_back();
      }
    }
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }

  // Only JSON's four white-space characters; other control bytes are errors.
  void SkipSpace() {
    while (!AtEnd() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }

  // substr clamps at the end of the text, so a truncated word such as "tru" simply fails.
  bool Word(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  // Called only when a character is there. For "null" the value is left as the reader constructed
  // it by default.
  bool ReadScalar(Json& value) {
    const char c = text_[pos_];
    if (c == '"') {
      std::string text;
      if (!ReadString(text)) return false;
      value = Json(std::move(text));
      return true;
    }
    if (c == 't' || c == 'f') {
      value = Json(c == 't');
      return Word(c == 't' ? "true" : "false");
    }
    if (c == 'n') return Word("null");
    if (c == '-' || IsDigit(c)) {
      double number = 0;
      if (!ReadNumber(number)) return false;
      value = Json(number);
      return true;
    }
    return false;
  }

  bool ReadKey(std::string& key) {
    SkipSpace();
    if (AtEnd() || text_[pos_] != '"' || !ReadString(key)) return false;
    SkipSpace();
    if (AtEnd() || text_[pos_] != ':') return false;
    ++pos_;
    return true;
  }

  bool ReadDigits() {
    const std::size_t start = pos_;
    while (!AtEnd() && IsDigit(text_[pos_])) ++pos_;
    return pos_ > start;
  }

  // Checks the JSON grammar before converting: a minus sign, then a lone zero or digits, and a
  // fraction and an exponent each need at least one digit. "-" and "1." fail; "01" stops after the
  // 0, and the 1 then fails the parse as an unexpected character.
  bool ReadNumber(double& number) {
    const std::size_t start = pos_;
    if (text_[pos_] == '-') ++pos_;
    if (AtEnd()) return false;
    if (text_[pos_] == '0') {
      ++pos_;
    } else if (!ReadDigits()) {
      return false;
    }
    if (!AtEnd() && text_[pos_] == '.') {
      ++pos_;
      if (!ReadDigits()) return false;
    }
    if (!AtEnd() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (!AtEnd() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (!ReadDigits()) return false;
    }
    const std::string_view text = text_.substr(start, pos_ - start);
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars leaves no usable value when out of range, so the infinity or zero comes from
    // OutOfRange.
    if (parsed.ec == std::errc::result_out_of_range) number = OutOfRange(text);
    return parsed.ec == std::errc() || parsed.ec == std::errc::result_out_of_range;
  }

  // Four hex digits after "\u"; -1 when they are not there.
  long ReadHex4() {
    // Guards against reading past the end; pos_ moves only when all four digits are valid.
    if (text_.size() - pos_ < 4) return -1;
    long unit = 0;
    for (int index = 0; index < 4; ++index) {
      const char c = text_[pos_ + index];
      int digit;
      if (IsDigit(c)) {
        digit = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        return -1;
      }
      unit = unit * 16 + digit;
    }
    pos_ += 4;
    return unit;
  }

  // Called with pos_ on the opening quote; decoded text is appended to out, and pos_ ends after
  // the closing quote.
  bool ReadString(std::string& out) {
    ++pos_;  // the opening quote
    for (;;) {
      const std::size_t plain = pos_;
      // Copies a run of plain bytes with one append; multi-byte UTF-8 passes through unchanged.
      while (!AtEnd() && text_[pos_] != '"' && text_[pos_] != '\\' && static_cast<unsigned char>(text_[pos_]) >= 0x20) {
        ++pos_;
      }
      out.append(text_.data() + plain, pos_ - plain);
      if (AtEnd()) return false;
      const char c = text_[pos_++];
      if (c == '"') return true;
      if (c != '\\') return false;  // a raw control character
      if (AtEnd()) return false;
      const char escaped = text_[pos_++];
      switch (escaped) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          const long unit = ReadHex4();
          if (unit < 0) return false;
          // A low surrogate with no high one before it becomes U+FFFD.
          if (unit >= 0xDC00 && unit <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
          } else if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high surrogate pairs only with a low one that follows at once; the next escape
            // is read on its own otherwise.
            long low = -1;
            if (text_.substr(pos_, 2) == "\\u") {
              const std::size_t mark = pos_;
              pos_ += 2;
              low = ReadHex4();
              if (low < 0xDC00 || low > 0xDFFF) {
                low = -1;
                pos_ = mark;
              }
            }
            AppendUtf8(out, low < 0 ? 0xFFFD : 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
          } else {
            AppendUtf8(out, static_cast<std::uint32_t>(unit));
          }
          break;
        }
        default:
          return false;
      }
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

Json::Json(bool value) : kind_(Kind::kBool), bool_(value) {}
Json::Json(int value) : kind_(Kind::kNumber), number_(value) {}
Json::Json(double value) : kind_(Kind::kNumber), number_(value) {}
// A null pointer gives the empty string.
Json::Json(const char* utf8) : kind_(Kind::kString), string_(utf8 ? utf8 : "") {}
Json::Json(std::string utf8) : kind_(Kind::kString), string_(std::move(utf8)) {}

Json Json::Array(std::vector<Json> items) {
  Json value;
  value.kind_ = Kind::kArray;
  value.items_ = std::move(items);
  return value;
}

// Merges repeated names just as parsing does.
Json Json::Object(std::vector<Member> members) {
  Json value;
  value.kind_ = Kind::kObject;
  value.members_ = std::move(members);
  DropRepeatedMembers(value.members_);
  return value;
}

// std::nullopt on any error in the text.
std::optional<Json> Json::Parse(std::string_view utf8) { return JsonReader(utf8).Read(); }

std::string Json::Write() const {
  std::string out;
  WriteValue(*this, out);
  return out;
}

bool Json::Bool(bool fallback) const { return kind_ == Kind::kBool ? bool_ : fallback; }

double Json::Number(double fallback) const { return kind_ == Kind::kNumber ? number_ : fallback; }

// On another kind the answer is the shared empty string.
const std::string& Json::String() const { return kind_ == Kind::kString ? string_ : NullValue().string_; }

// Linear search over the members, answering the first match.
const Json& Json::operator[](std::string_view key) const {
  for (const Member& member : Members()) {
    if (member.first == key) return member.second;
  }
  return NullValue();
}

// The default value when the index is past the end or the value is not an array.
const Json& Json::operator[](std::size_t index) const {
  return index < Items().size() ? items_[index] : NullValue();
}

bool Json::Has(std::string_view key) const {
  for (const Member& member : Members()) {
    if (member.first == key) return true;
  }
  return false;
}

const std::vector<Json>& Json::Items() const { return kind_ == Kind::kArray ? items_ : NullValue().items_; }

const std::vector<Json::Member>& Json::Members() const {
  return kind_ == Kind::kObject ? members_ : NullValue().members_;
}

// Moves the value out and leaves a default value in its place; the member itself stays.
Json Json::Take(std::string_view key) {
  for (Member& member : members_) {
    if (member.first == key) return std::exchange(member.second, Json());
  }
  return Json();
}

// A value of another kind is replaced by an empty object, dropping what it held; an existing key
// keeps its position and takes the new value.
Json& Json::Set(std::string key, Json value) {
  if (kind_ != Kind::kObject) *this = Object();
  for (Member& member : members_) {
    if (member.first == key) {
      member.second = std::move(value);
      return *this;
    }
  }
  members_.emplace_back(std::move(key), std::move(value));
  return *this;
}

// A value of another kind is replaced by an empty array before the push.
Json& Json::Push(Json value) {
  if (kind_ != Kind::kArray) *this = Array();
  items_.push_back(std::move(value));
  return *this;
}
