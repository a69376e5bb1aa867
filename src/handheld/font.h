// The handheld's bitmap fonts: the file format the device keeps in \Windows\Fonts, its checked parser,
// and the layout of one line of text in one font. Nothing here reads files or draws: text.cpp loads the
// device's fonts and blends what RasterizeLine hands out into the frame buffer; the desktop's key-map
// overlay uses the same rasterizer into a buffer of its own.
//
// File format, version 1 (".qbf"; all numbers little-endian; tools/make_font.cpp writes it):
//   offset size
//     0     4   magic "QBF1"
//     4     2   pixel size: the em in pixels (1..64)
//     6     2   line height in pixels (1..128): how far one line of text is below the one before
//     8     2   ascent in pixels (0..line height): from the top of the line box down to the baseline
//    10     2   glyph count (1..65535)
//    12     2   kerning pair count
//    14     2   missing glyph: the index of the glyph drawn for every character the font lacks
//    16     4   coverage byte count
//    20    32   family name, printable ASCII, padded with NULs ("Quorvane Sans Bold")
//    52         glyph records, 13 bytes each, in strictly increasing code point order:
//                 u32 code point (up to 0x10FFFF), u32 offset of the glyph's coverage,
//                 u8 width and u8 height of its bitmap (0..64 each),
//                 i8 left: the bitmap's first column, from the pen position,
//                 i8 top: the bitmap's first row, from the baseline (negative is above it),
//                 u8 advance: how far the pen then moves (0..127)
//         +     kerning pairs, 6 bytes each, in strictly increasing (left, right) order:
//                 u16 left glyph index, u16 right glyph index, i16 adjustment of the pen between them
//                 (-pixel size .. pixel size, never 0)
//         +     coverage: each glyph's bitmap, row by row, one byte per pixel, 0 (blank) .. 255 (ink)
//   and nothing after it. A glyph's coverage must lie inside the coverage block; bitmaps may share.
//
// The parser checks every one of these limits, so that laying out and rasterizing any text with a
// font it accepted never reads outside the font; the pen is kept within +-kMaxLineWidth, so that no
// text, however long, makes a coordinate overflow.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace handheld {

struct Glyph {
  uint32_t codePoint = 0;
  uint32_t offset = 0;  // into Font::coverage
  uint8_t width = 0, height = 0;
  int8_t left = 0, top = 0;
  uint8_t advance = 0;
};

struct KernPair {
  uint16_t left = 0, right = 0;  // glyph indexes
  int16_t adjust = 0;
};

struct Font {
  std::string name;
  int pixelSize = 0;
  int lineHeight = 0;
  int ascent = 0;
  uint16_t missing = 0;
  std::vector<Glyph> glyphs;      // by code point
  std::vector<KernPair> kerning;  // by (left, right)
  std::vector<uint8_t> coverage;
};

constexpr size_t kFontHeaderBytes = 52;
constexpr size_t kFontGlyphBytes = 13;
constexpr size_t kFontKernBytes = 6;
constexpr int kFontMaxGlyphSide = 64;
constexpr int kFontMaxAdvance = 127;
constexpr int kMaxLineWidth = 1 << 20;

// Reads a font file's bytes. False, with one line in *error (may be null), when they are not a
// well-formed font by the rules above; *font is then left as it was.
bool ParseFont(const uint8_t* data, size_t size, Font* font, std::string* error);
// The file's bytes for a font (the generator writes these; ParseFont(SerializeFont(f)) gives f back).
std::vector<uint8_t> SerializeFont(const Font& font);

// The index of the glyph drawn for a character: its own, or the font's missing glyph.
uint16_t GlyphIndex(const Font& font, uint32_t codePoint);
// The code points of UTF-16 text: pairs of surrogates are joined, a lone surrogate is U+FFFD.
std::vector<uint32_t> CodePoints(std::u16string_view text);

// How far the pen moves over the text: the sum of the advances and kerning adjustments, kept within
// 0 .. kMaxLineWidth.
int LineWidth(const Font& font, std::u16string_view text);
// Hands out every inked pixel of the text laid out with the top of its line box at (x, y):
// paint(px, py, coverage 1..255). Pixels of overlapping glyphs are handed out once per glyph.
using CoveragePaint = std::function<void(int x, int y, unsigned coverage)>;
void RasterizeLine(const Font& font, int x, int y, std::u16string_view text, const CoveragePaint& paint);

}  // namespace handheld
