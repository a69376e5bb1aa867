// Escaping and cutting echoed input; the contract is in echo.h.
#include "handheld/echo.h"

#include <cstdint>
#include <cstdio>

namespace handheld {
namespace {

// The length of the valid UTF-8 sequence at text[at] and its code point; 0 when it is not one
// (stray continuation bytes, overlong forms, surrogates, a sequence cut short).
size_t DecodeUtf8(std::string_view text, size_t at, uint32_t* codePoint) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t length = 0;
  uint32_t value = 0, smallest = 0;
  if (lead < 0x80) {
    *codePoint = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1Fu, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0Fu, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07u, smallest = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0u) != 0x80) return 0;
    value = (value << 6) | (byte(at + i) & 0x3Fu);
  }
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *codePoint = value;
  return length;
}

// Characters a terminal acts on instead of showing, or that reorder what follows them.
bool NeedsEscape(uint32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string Escape(uint32_t c, bool rawByte) {
  switch (c) {
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    case '\\': return "\\\\";
    default: break;
  }
  char out[12];
  if (rawByte || c < 0x80) {
    std::snprintf(out, sizeof out, "\\x%02x", static_cast<unsigned>(c));
  } else {
    std::snprintf(out, sizeof out, "\\u%04x", static_cast<unsigned>(c));
  }
  return out;
}

}  // namespace

std::string EchoText(std::string_view text, size_t maxChars) {
  std::string out;
  size_t chars = 0;
  for (size_t at = 0; at < text.size();) {
    if (chars == maxChars) return out + "...";
    uint32_t c = 0;
    const size_t length = DecodeUtf8(text, at, &c);
    if (length == 0) {
      out += Escape(static_cast<unsigned char>(text[at]), true);
      at += 1;
    } else {
      if (NeedsEscape(c) || c == '\\') {
        out += Escape(c, false);
      } else {
        out.append(text.substr(at, length));
      }
      at += length;
    }
    ++chars;
  }
  return out;
}

}  // namespace handheld
