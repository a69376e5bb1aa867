// A small well-formed font file and malformed variants of it, each with the words the parser's
// refusal must contain. One table serves twice: the font tests assert the refusals, and the fuzz seed
// writer (fuzz/make_seeds.cpp) turns every case into a seed, so fuzz_font starts from them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "handheld/font.h"

namespace fonttest {

using Bytes = std::vector<uint8_t>;

// Pixel size 8, line height 10, ascent 8; three glyphs: the missing glyph (code point 0, a 3 x 4 box,
// advance 4), 'A' (2 x 2 of ink standing on the baseline, advance 3) and 'B' (one pixel at the pen
// and ascent's corner, advance 2); the pair A B is kerned by -1.
inline handheld::Font SmallFont() {
  handheld::Font font;
  font.name = "Test Sans";
  font.pixelSize = 8;
  font.lineHeight = 10;
  font.ascent = 8;
  font.coverage = {255, 255, 255, 255, 0, 255, 255, 0, 255, 255, 255, 255,  // the box
                   10, 20, 30, 40,                                          // A
                   99};                                                     // B
  font.glyphs = {{0, 0, 3, 4, 0, -4, 4}, {'A', 12, 2, 2, 1, -2, 3}, {'B', 16, 1, 1, 0, -8, 2}};
  font.missing = 0;
  font.kerning = {{1, 2, -1}};
  return font;
}

struct FontCase {
  std::string name;  // also the seed's file name: letters, digits and dashes only
  Bytes file;
  std::string error;  // a part of the parser's one-line reason
};

inline void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(Bytes& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

inline std::vector<FontCase> MalformedFontCases() {
  const Bytes good = handheld::SerializeFont(SmallFont());
  constexpr size_t kGlyph = handheld::kFontHeaderBytes;               // glyph i at kGlyph + 13 i
  constexpr size_t kKern = kGlyph + 3 * handheld::kFontGlyphBytes;    // the one pair
  auto with = [&](auto change) {
    Bytes b = good;
    change(b);
    return b;
  };
  auto glyph = [](int i, size_t field) { return kGlyph + static_cast<size_t>(i) * handheld::kFontGlyphBytes + field; };
  return {
      {"empty", {}, "shorter than a font's header"},
      {"header-cut", Bytes(good.begin(), good.begin() + 51), "shorter than a font's header"},
      {"wrong-mark", with([](Bytes& b) { b[3] = '2'; }), "not a font file"},
      {"pixel-size-0", with([](Bytes& b) { Put16(b, 4, 0); }), "pixel size"},
      {"pixel-size-65", with([](Bytes& b) { Put16(b, 4, 65); }), "pixel size"},
      {"line-height-0", with([](Bytes& b) { Put16(b, 6, 0); }), "line height"},
      {"line-height-129", with([](Bytes& b) { Put16(b, 6, 129); }), "line height"},
      {"ascent-below-line", with([](Bytes& b) { Put16(b, 8, 11); }), "ascent"},
      {"no-glyphs", with([](Bytes& b) { Put16(b, 10, 0); }), "no glyphs"},
      {"missing-glyph-outside", with([](Bytes& b) { Put16(b, 14, 3); }), "missing glyph"},
      {"name-control-character", with([](Bytes& b) { b[20] = '\n'; }), "printable"},
      {"name-not-padded", with([](Bytes& b) { b[51] = 'x'; }), "padded"},
      {"one-byte-short", Bytes(good.begin(), good.end() - 1), "tables add up"},
      {"one-byte-over", with([](Bytes& b) { b.push_back(0); }), "tables add up"},
      {"more-glyphs-than-bytes", with([](Bytes& b) { Put16(b, 10, 0xFFFF); }), "tables add up"},
      {"coverage-count-huge", with([](Bytes& b) { Put32(b, 16, 0xFFFFFFFF); }), "tables add up"},
      {"code-point-beyond-unicode", with([&](Bytes& b) { Put32(b, glyph(2, 0), 0x110000); }), "U+10FFFF"},
      {"code-points-repeated", with([&](Bytes& b) { Put32(b, glyph(2, 0), 'A'); }), "out of order"},
      {"code-points-backwards", with([&](Bytes& b) { Put32(b, glyph(1, 0), 'C'); }), "out of order"},
      {"bitmap-too-wide", with([&](Bytes& b) { b[glyph(1, 8)] = 65; }), "over 64"},
      {"bitmap-too-tall", with([&](Bytes& b) { b[glyph(1, 9)] = 65; }), "over 64"},
      {"advance-128", with([&](Bytes& b) { b[glyph(1, 12)] = 128; }), "advance"},
      {"bitmap-past-coverage", with([&](Bytes& b) { Put32(b, glyph(2, 4), 17); }), "outside the coverage"},
      {"bitmap-offset-wraps", with([&](Bytes& b) { Put32(b, glyph(1, 4), 0xFFFFFFFF); }), "outside the coverage"},
      {"kern-left-outside", with([&](Bytes& b) { Put16(b, kKern, 3); }), "glyph not in the font"},
      {"kern-right-outside", with([&](Bytes& b) { Put16(b, kKern + 2, 0xFFFF); }), "glyph not in the font"},
      {"kern-zero", with([&](Bytes& b) { Put16(b, kKern + 4, 0); }), "adjustment"},
      {"kern-beyond-pixel-size", with([&](Bytes& b) { Put16(b, kKern + 4, 0xFFF7); }), "adjustment"},
      {"kern-pairs-out-of-order", with([&](Bytes& b) {
         // A second pair (0, 1) after (1, 2): the count, then six more bytes before the coverage.
         Put16(b, 12, 2);
         const uint8_t pair[] = {0, 0, 1, 0, 1, 0};
         b.insert(b.begin() + static_cast<long>(kKern + handheld::kFontKernBytes), pair, pair + sizeof pair);
       }),
       "out of order"},
  };
}

}  // namespace fonttest
