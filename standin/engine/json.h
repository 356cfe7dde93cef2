#pragma once

// JSON values, parsed from and written as UTF-8 text: the DevTools protocol's messages and
// ExecuteScript's answers. Object members keep their order; numbers are doubles and are written as
// JavaScript writes them, whatever the C locale.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Json {
 public:
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  using Member = std::pair<std::string, Json>;

  Json() = default;  // null
  Json(bool value);
  Json(int value);
  Json(double value);
  Json(const char* utf8);
  Json(std::string utf8);
  static Json Array(std::vector<Json> items = {});
  static Json Object(std::vector<Member> members = {});

  // Null for malformed text, trailing garbage or nesting deeper than 256.
  static std::optional<Json> Parse(std::string_view utf8);
  // Compact JSON text.
  std::string Write() const;

  Kind kind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::kNull; }
  // The value, or the fallback when it is of another kind.
  bool Bool(bool fallback = false) const;
  double Number(double fallback = 0) const;
  // The text of a string; empty for every other kind.
  const std::string& String() const;
  // A member or an item; a null value when there is none (so lookups chain safely).
  const Json& operator[](std::string_view key) const;
  const Json& operator[](std::size_t index) const;
  bool Has(std::string_view key) const;
  const std::vector<Json>& Items() const;       // empty unless an array
  const std::vector<Member>& Members() const;   // empty unless an object
  // Moves a member out (leaving null behind), for large results that need no copy.
  Json Take(std::string_view key);
  // Adds or replaces a member; a value of another kind becomes an empty object first. Answers *this.
  Json& Set(std::string key, Json value);
  // Appends an item; a value of another kind becomes an empty array first. Answers *this.
  Json& Push(Json value);

 private:
  friend class JsonReader;

  Kind kind_ = Kind::kNull;
  bool bool_ = false;
  double number_ = 0;
  std::string string_;
  std::vector<Json> items_;
  std::vector<Member> members_;
};

