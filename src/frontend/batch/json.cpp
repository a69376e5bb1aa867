// A small recursive-descent JSON reader and the two writer helpers.
#include "frontend/batch/json.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace batch {
namespace {

// Turns JSON text into a tree of JsonValue nodes, and strings and doubles back into JSON text.
// ParseJson sets up a Reader, whose single index moves forward through the text; Value picks the
// parser by the first character and calls itself for array elements and object members. A failure
// stores its message once and travels up as false through the callers. The two writers share no
// state with the reader.
constexpr int kMaxDepth = 200;

struct Reader {
  std::string_view text;
  size_t at = 0;
  std::string error;

  // Counts the newlines before the current position, so after two of them the answer is 3. The
  // scan restarts from the top, but it runs only for the first failure.
  int Line() const {
    int line = 1;
    for (size_t i = 0; i < at && i < text.size(); ++i) line += text[i] == '\n';
    return line;
  }
  // Keeps the first message, the one closest to the fault, and returns false so that a parser can
  // fail in one statement.
  bool Fail(const std::string& what) {
    if (error.empty()) error = "line " + std::to_string(Line()) + ": " + what;
    return false;
  }
  void Skip() {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
  }
  // Near the end of the text substr yields fewer characters, so a cut-off "tru" simply compares
  // unequal.
  bool Literal(std::string_view word) {
    if (text.substr(at, word.size()) != word) return Fail("unexpected text");
    at += word.size();
    return true;
  }
  // Four hex digits give at most 0xFFFF, which fits the three-byte form. For example 0xE9 takes
  // the two-byte branch and becomes C3 A9.
  static void AppendUtf8(std::string* out, unsigned code) {
    if (code < 0x80) {
      out->push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (code >> 6)));
      out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xE0 | (code >> 12)));
      out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  // Expects the index on the opening quote, and on success leaves it just past the closing one.
  bool String(std::string* out) {
    ++at;  // the opening quote
    while (at < text.size()) {
      char c = text[at++];
      if (c == '"') return true;
      // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
      // text would be refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return Fail("control character in a string");
      if (c != '\\') {
        out->push_back(c);
        continue;
      }
      // A backslash as the very last byte leaves the loop and is reported as an unterminated
      // string.
      if (at >= text.size()) break;
      char e = text[at++];
      switch (e) {
        case '"': case '\\': case '/': out->push_back(e); break;
        case 'b': out->push_back('\b'); break;
        case 'f': out->push_back('\f'); break;
        case 'n': out->push_back('\n'); break;
        case 'r': out->push_back('\r'); break;
        case 't': out->push_back('\t'); break;
        case 'u': {
          if (at + 4 > text.size()) return Fail("short \\u escape");
          unsigned code = 0;
          auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + 4, code, 16);
          if (ec != std::errc() || end != text.data() + at + 4) return Fail("bad \\u escape");
          at += 4;
          AppendUtf8(out, code);
          break;
        }
        default: return Fail("bad escape in a string");
      }
    }
    return Fail("unterminated string");
  }
  bool Number(double* out) {
    size_t start = at;
    if (at < text.size() && text[at] == '-') ++at;
    // Collects loosely and lets strtod judge: "1-2" is taken whole, strtod stops after the 1, and
    // the leftover makes it a bad number.
    while (at < text.size() && (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '.' ||
                                text[at] == 'e' || text[at] == 'E' || text[at] == '+' || text[at] == '-'))
      ++at;
    // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
    std::string digits(text.substr(start, at - start));
    char* end = nullptr;
    *out = std::strtod(digits.c_str(), &end);
    if (digits.empty() || end != digits.c_str() + digits.size()) return Fail("bad number");
    return true;
  }
  bool Value(JsonValue* out, int depth) {
    // The outermost value has depth 0, so 201 nested arrays still pass and a value inside the
    // innermost is refused. The limit bounds the use of the call stack.
    if (depth > kMaxDepth) return Fail("nested too deeply");
    Skip();
    if (at >= text.size()) return Fail("unexpected end");
    char c = text[at];
    if (c == '{') {
      out->kind = JsonValue::Object;
      ++at;
      Skip();
      // The empty object is settled before the loop, which insists on a member name; that also
      // refuses a trailing comma, as in {"a":1,}.
      if (at < text.size() && text[at] == '}') return ++at, true;
      for (;;) {
        Skip();
        if (at >= text.size() || text[at] != '"') return Fail("expected a member name");
        std::string key;
        if (!String(&key)) return false;
        Skip();
        if (at >= text.size() || text[at] != ':') return Fail("expected ':'");
        ++at;
        JsonValue member;
        if (!Value(&member, depth + 1)) return false;
        // Key and value are added together, after the value has parsed, so keys and items stay the
        // same length even on failure.
        out->keys.push_back(std::move(key));
        out->items.push_back(std::move(member));
        Skip();
        if (at < text.size() && text[at] == ',') { ++at; continue; }
        if (at < text.size() && text[at] == '}') return ++at, true;
        return Fail("expected ',' or '}'");
      }
    }
    if (c == '[') {
      out->kind = JsonValue::Array;
      ++at;
      Skip();
      if (at < text.size() && text[at] == ']') return ++at, true;
      for (;;) {
        JsonValue item;
        if (!Value(&item, depth + 1)) return false;
        out->items.push_back(std::move(item));
        Skip();
        if (at < text.size() && text[at] == ',') { ++at; continue; }
        if (at < text.size() && text[at] == ']') return ++at, true;
        return Fail("expected ',' or ']'");
      }
    }
    if (c == '"') {
      out->kind = JsonValue::String;
      return String(&out->text);
    }
    if (c == 't') { out->kind = JsonValue::Bool; out->boolean = true; return Literal("true"); }
    if (c == 'f') { out->kind = JsonValue::Bool; return Literal("false"); }
    if (c == 'n') { out->kind = JsonValue::Null; return Literal("null"); }
    // Whatever starts no other kind lands here, so a stray letter is reported as a bad number.
    out->kind = JsonValue::Number;
    return Number(&out->number);
  }
};

}  // namespace

const JsonValue* JsonValue::Find(std::string_view key) const {
  if (kind != Object) return nullptr;
  // Walks backwards so that the last duplicate wins; the test comes before the decrement, so an
  // empty object ends at once. The result points into items and lasts only while they are
  // unchanged.
  for (size_t i = keys.size(); i-- > 0;)
    if (keys[i] == key) return &items[i];
  return nullptr;
}

// On failure *out may hold a partly built tree; error may be null, and is left alone on success.
bool ParseJson(std::string_view text, JsonValue* out, std::string* error) {
  Reader reader{text};
  *out = JsonValue{};
  bool ok = reader.Value(out, 0);
  if (ok) {
    reader.Skip();
    if (reader.at != text.size()) ok = reader.Fail("text after the value");
  }
  if (!ok && error) *error = reader.error;
  return ok;
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
          out += escape;
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
  return out;
}

// A NaN or infinity is written as null, and so reads back as kind Null, not Number.
std::string JsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return "null";
  // to_chars writes no terminating zero, so the string's length comes from the end pointer.
  return std::string(buffer, end);
}

}  // namespace batch
