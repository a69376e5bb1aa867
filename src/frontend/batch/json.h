// Just enough JSON for the runner: writing strings and numbers, and reading a results file back
// (--baseline). Numbers are doubles; nesting deeper than 200 levels is refused rather than recursed.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace batch {

struct JsonValue {
  enum Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;       // Array elements, or Object values
  std::vector<std::string> keys;      // Object keys, parallel to items
  // The member named `key` of an object (the last one if repeated), or null.
  const JsonValue* Find(std::string_view key) const;
};

// False with one line in *error ("line 3: expected ':'") when `text` is not one JSON value.
bool ParseJson(std::string_view text, JsonValue* out, std::string* error);

// A quoted JSON string (control characters, quotes and backslashes escaped; bytes >= 0x80 kept).
std::string JsonString(std::string_view text);
// The shortest text that reads back as `value`; "null" when it is not finite.
std::string JsonNumber(double value);

}  // namespace batch
