// The bitmap font format's parser and writer, and line layout over one font; the contract and the
// format are in font.h.
#include "handheld/font.h"

#include <algorithm>
#include <cstring>

namespace handheld {
namespace {

// Turns font bytes into a Font and back, and lays one line of text out over it. ParseFont fills a
// local Font and checks it as it goes; the sorted tables it insists on are what GlyphIndex and
// Kerning search by halving. LineWidth and RasterizeLine both go through Walk, which splits the
// text with CodePoints, picks a glyph for each and moves the pen, so measured and drawn text agree
// on positions. No state is kept between calls.
constexpr char kMagic[4] = {'Q', 'B', 'F', '1'};
constexpr size_t kNameBytes = 32;
constexpr uint32_t kLastCodePoint = 0x10FFFF;

// Little-endian reads from a block the caller has already checked to be long enough.
uint32_t U16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return U16(p) | (U16(p + 2) << 16); }
// The cast through int16_t brings the sign back: bytes FE FF read as 65534 and become -2.
int32_t I16(const uint8_t* p) { return static_cast<int16_t>(U16(p)); }

void PutU16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v & 0xFF));
  out->push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
// The low half goes first, the order in which U32 reads it back.
void PutU32(std::vector<uint8_t>* out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

// Returns false in every case, so a check can report and leave ParseFont in one statement.
bool Fail(std::string* error, const std::string& why) {
  if (error != nullptr) *error = why;
  return false;
}

// The pen after moving by `step`, kept within +-kMaxLineWidth.
int64_t Move(int64_t pen, int64_t step) { return std::clamp<int64_t>(pen + step, -kMaxLineWidth, kMaxLineWidth); }

// Needs the pairs sorted by (left, right), as ParseFont enforces. The 0 in the probe is a filler
// that the comparison never looks at.
int Kerning(const Font& font, uint16_t left, uint16_t right) {
  const auto it = std::lower_bound(font.kerning.begin(), font.kerning.end(), KernPair{left, right, 0},
                                   [](const KernPair& a, const KernPair& b) {
                                     return a.left != b.left ? a.left < b.left : a.right < b.right;
                                   });
  // lower_bound stops at the first pair not below the probe, which may be a different pair, so
  // both indexes are compared again. A pair without an entry moves the pen by 0.
  return it != font.kerning.end() && it->left == left && it->right == right ? it->adjust : 0;
}

// A font built in code need not have passed the parser: laying it out needs a missing glyph at least.
bool Usable(const Font& font) { return font.missing < font.glyphs.size(); }

// Walks the text's glyphs: visit(glyph, pen) with the pen where the glyph stands; returns the pen's end.
template <typename Visit>
int64_t Walk(const Font& font, std::u16string_view text, Visit visit) {
  int64_t pen = 0;
  // -1 means no glyph yet, since index 0 is a real glyph; the first character is therefore never
  // kerned.
  int previous = -1;
  for (uint32_t c : CodePoints(text)) {
    const uint16_t index = GlyphIndex(font, c);
    // Kerning comes before the visit, so it shifts the right-hand glyph itself. With advances 10
    // and 8 and an adjustment of -2, the glyphs stand at 0 and 8 and the pen ends at 16.
    if (previous >= 0) pen = Move(pen, Kerning(font, static_cast<uint16_t>(previous), index));
    const Glyph& glyph = font.glyphs[index];
    visit(glyph, pen);
    pen = Move(pen, glyph.advance);
    previous = index;
  }
  return pen;
}

}  // namespace

bool ParseFont(const uint8_t* data, size_t size, Font* font, std::string* error) {
  // Must come first: the header reads below use fixed offsets without further checks.
  if (data == nullptr || size < kFontHeaderBytes) return Fail(error, "shorter than a font's header");
  if (std::memcmp(data, kMagic, sizeof kMagic) != 0) return Fail(error, "not a font file (no QBF1 mark)");
  Font parsed;
  parsed.pixelSize = static_cast<int>(U16(data + 4));
  parsed.lineHeight = static_cast<int>(U16(data + 6));
  parsed.ascent = static_cast<int>(U16(data + 8));
  const uint32_t glyphCount = U16(data + 10);
  const uint32_t kernCount = U16(data + 12);
  parsed.missing = static_cast<uint16_t>(U16(data + 14));
  const uint32_t coverageBytes = U32(data + 16);
  if (parsed.pixelSize < 1 || parsed.pixelSize > 64) return Fail(error, "pixel size outside 1..64");
  if (parsed.lineHeight < 1 || parsed.lineHeight > 128) return Fail(error, "line height outside 1..128");
  if (parsed.ascent > parsed.lineHeight) return Fail(error, "ascent beyond the line height");
  if (glyphCount == 0) return Fail(error, "no glyphs");
  // GlyphIndex falls back to this index, and Walk uses it on the glyph table unchecked.
  if (parsed.missing >= glyphCount) return Fail(error, "the missing glyph is not in the font");

  const uint8_t* name = data + 20;
  size_t nameLength = 0;
  // A name may fill all 32 bytes and then has no NUL, so the length bound is what ends the loop.
  while (nameLength < kNameBytes && name[nameLength] != 0) {
    if (name[nameLength] < 0x20 || name[nameLength] > 0x7E) return Fail(error, "family name is not printable ASCII");
    ++nameLength;
  }
  for (size_t i = nameLength; i < kNameBytes; ++i) {
    if (name[i] != 0) return Fail(error, "family name not padded with NULs");
  }
  parsed.name.assign(reinterpret_cast<const char*>(name), nameLength);

  // Summed in 64 bits because a coverage count near 2^32 plus the tables would wrap in 32. Two
  // glyphs, one pair and 100 coverage bytes give 52 + 26 + 6 + 100 = 184.
  const uint64_t expected = uint64_t{kFontHeaderBytes} + uint64_t{glyphCount} * kFontGlyphBytes +
                            uint64_t{kernCount} * kFontKernBytes + coverageBytes;
  // Exact equality is what keeps the reads below inside the data. It also comes before the
  // resizes, so the tables allocated are no larger than the file can fill.
  if (uint64_t{size} != expected) {
    return Fail(error, "size " + std::to_string(size) + " bytes, its tables add up to " + std::to_string(expected));
  }

  // One pointer runs through both tables in file order and ends up at the coverage block.
  const uint8_t* p = data + kFontHeaderBytes;
  parsed.glyphs.resize(glyphCount);
  for (uint32_t i = 0; i < glyphCount; ++i, p += kFontGlyphBytes) {
    Glyph& g = parsed.glyphs[i];
    g.codePoint = U32(p);
    g.offset = U32(p + 4);
    g.width = p[8];
    g.height = p[9];
    g.left = static_cast<int8_t>(p[10]);
    g.top = static_cast<int8_t>(p[11]);
    g.advance = p[12];
    const std::string which = "glyph " + std::to_string(i);
    if (g.codePoint > kLastCodePoint) return Fail(error, which + ": code point beyond U+10FFFF");
    // Equal code points are refused too, so the search in GlyphIndex has at most one match.
    if (i > 0 && g.codePoint <= parsed.glyphs[i - 1].codePoint) return Fail(error, which + ": code points out of order");
    if (g.width > kFontMaxGlyphSide || g.height > kFontMaxGlyphSide) return Fail(error, which + ": bitmap over 64 pixels");
    if (g.advance > kFontMaxAdvance) return Fail(error, which + ": advance over 127 pixels");
    // Widened so that a large offset cannot wrap back into range. An empty bitmap may have an
    // offset equal to coverageBytes.
    if (uint64_t{g.offset} + uint64_t{g.width} * g.height > coverageBytes) {
      return Fail(error, which + ": bitmap outside the coverage block");
    }
  }
  parsed.kerning.resize(kernCount);
  for (uint32_t i = 0; i < kernCount; ++i, p += kFontKernBytes) {
    KernPair& k = parsed.kerning[i];
    k.left = static_cast<uint16_t>(U16(p));
    k.right = static_cast<uint16_t>(U16(p + 2));
    k.adjust = static_cast<int16_t>(I16(p + 4));
    const std::string which = "kerning pair " + std::to_string(i);
    if (k.left >= glyphCount || k.right >= glyphCount) return Fail(error, which + ": glyph not in the font");
    if (k.adjust == 0 || k.adjust < -parsed.pixelSize || k.adjust > parsed.pixelSize) {
      return Fail(error, which + ": adjustment 0 or beyond the pixel size");
    }
    if (i > 0) {
      const KernPair& before = parsed.kerning[i - 1];
      if (k.left < before.left || (k.left == before.left && k.right <= before.right)) {
        return Fail(error, which + ": pairs out of order");
      }
    }
  }
  // Both loops have run to their ends, so p now stands at the first coverage byte.
  parsed.coverage.assign(p, p + coverageBytes);
  *font = std::move(parsed);
  return true;
}

// Writes without checking: counts and sizes are cut to their field widths, so the font should
// already keep the format's limits.
std::vector<uint8_t> SerializeFont(const Font& font) {
  std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
  PutU16(&out, static_cast<uint32_t>(font.pixelSize));
  PutU16(&out, static_cast<uint32_t>(font.lineHeight));
  PutU16(&out, static_cast<uint32_t>(font.ascent));
  PutU16(&out, static_cast<uint32_t>(font.glyphs.size()));
  PutU16(&out, static_cast<uint32_t>(font.kerning.size()));
  PutU16(&out, font.missing);
  PutU32(&out, static_cast<uint32_t>(font.coverage.size()));
  // Names beyond 32 bytes are cut, shorter ones padded with zeros as ParseFont demands.
  for (size_t i = 0; i < kNameBytes; ++i) out.push_back(i < font.name.size() ? static_cast<uint8_t>(font.name[i]) : 0);
  for (const Glyph& g : font.glyphs) {
    PutU32(&out, g.codePoint);
    PutU32(&out, g.offset);
    out.push_back(g.width);
    out.push_back(g.height);
    // The cast keeps the bit pattern: -3 is written as 0xFD and read back as -3.
    out.push_back(static_cast<uint8_t>(g.left));
    out.push_back(static_cast<uint8_t>(g.top));
    out.push_back(g.advance);
  }
  for (const KernPair& k : font.kerning) {
    PutU16(&out, k.left);
    PutU16(&out, k.right);
    PutU16(&out, static_cast<uint16_t>(k.adjust));
  }
  out.insert(out.end(), font.coverage.begin(), font.coverage.end());
  return out;
}

uint16_t GlyphIndex(const Font& font, uint32_t codePoint) {
  const auto it = std::lower_bound(font.glyphs.begin(), font.glyphs.end(), codePoint,
                                   [](const Glyph& g, uint32_t c) { return g.codePoint < c; });
  // The index fits 16 bits for a parsed font, whose glyph count is itself a 16-bit field.
  if (it != font.glyphs.end() && it->codePoint == codePoint) return static_cast<uint16_t>(it - font.glyphs.begin());
  return font.missing;
}

std::vector<uint32_t> CodePoints(std::u16string_view text) {
  std::vector<uint32_t> out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    const bool high = c >= 0xD800 && c < 0xDC00;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      // Steps over the low half, which would otherwise be taken as a lone surrogate next.
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    out.push_back(c);
  }
  return out;
}

int LineWidth(const Font& font, std::u16string_view text) {
  if (!Usable(font)) return 0;
  // Negative kerning can outweigh small advances, hence the floor at 0. Ink may still reach past
  // this width, since only the pen is measured.
  return static_cast<int>(std::max<int64_t>(0, Walk(font, text, [](const Glyph&, int64_t) {})));
}

void RasterizeLine(const Font& font, int x, int y, std::u16string_view text, const CoveragePaint& paint) {
  if (!Usable(font)) return;
  Walk(font, text, [&](const Glyph& glyph, int64_t pen) {
    const int64_t left = int64_t{x} + pen + glyph.left;
    // y + ascent is the baseline: y 10, ascent 12 and top -9 put the first row at 13.
    const int64_t top = int64_t{y} + font.ascent + glyph.top;
    // Far outside any buffer: skipped rather than handed out as coordinates that would overflow.
    if (left < -(int64_t{1} << 30) || left > (int64_t{1} << 30) || top < -(int64_t{1} << 30) || top > (int64_t{1} << 30)) {
      // Leaves only the lambda: this glyph is skipped, while Walk still advances the pen to later
      // ones.
      return;
    }
    if (glyph.width == 0 || glyph.height == 0) return;
    const uint8_t* rows = font.coverage.data() + glyph.offset;
    for (int row = 0; row < glyph.height; ++row) {
      for (int col = 0; col < glyph.width; ++col) {
        // Rows are packed with no padding, so the width is also the stride.
        const unsigned c = rows[row * glyph.width + col];
        if (c != 0) paint(static_cast<int>(left) + col, static_cast<int>(top) + row, c);
      }
    }
  });
}

}  // namespace handheld
