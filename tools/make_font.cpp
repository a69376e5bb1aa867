// make_font: makes the handheld's two bitmap fonts, Quorvane Sans and Quorvane Sans Bold at 11 pixels,
// from DejaVu Sans and DejaVu Sans Bold, and writes the licence those fonts come with beside them.
//
//   make_font [--regular FILE.ttf] [--bold FILE.ttf] [output folder]   (default: device/Windows/Fonts)
//   make_font [--regular ...] [--bold ...] --preview out.pgm           (sample lines in both weights)
//
// Exit status: 0 done, 1 a source is not a font or an output cannot be written, 2 bad usage, 3 a
// source font is not there (the reproduction test then skips).
//
// The default sources are Debian's fonts-dejavu-core files. Output, in the folder:
//   QuorvaneSans.qbf, QuorvaneSans-Bold.qbf   the format of src/handheld/font.h
//   LICENSE.txt                               where they come from, and the licence text from the
//                                             regular font's own name table
// The Vera and Arev licences allow changed fonts only under names without "Bitstream", "Vera",
// "Arev" or "Tavmjong Bah": hence our own family name.
//
// Each glyph is rasterized by stb_truetype at 11 pixels to the em, anti-aliased, with no hinting.
// To keep stems crisp without a hinter, each glyph is rendered at the eight horizontal phases of an
// eighth of a pixel from -3/8 to +4/8 and the phase that leaves the fewest half-covered pixels is
// kept; the baseline and the advances are whole pixels, and kerning pairs are kept where they round
// to a whole pixel. Characters: printable ASCII, Latin-1, common typographic punctuation, arrows,
// the euro sign and U+FFFD; the font's own missing-glyph shape (its glyph 0) is stored at U+0000
// and drawn for every other character.
//
// The output is deterministic: stb_truetype's rasterizer uses +, -, *, /, floor, ceil, sqrt and fabs
// only, each correctly rounded, and this tool is built without floating-point contraction, so the
// same source fonts give the same bytes on every machine (tools.font_is_reproducible checks it).
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "handheld/font.h"

namespace {

constexpr int kPixels = 11;
constexpr const char* kDefaultRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDefaultBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

std::vector<uint32_t> CharacterSet() {
  std::vector<uint32_t> set;
  for (uint32_t c = 0x20; c <= 0x7E; ++c) set.push_back(c);
  for (uint32_t c = 0xA0; c <= 0xFF; ++c) set.push_back(c);
  for (uint32_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2020, 0x2021, 0x2022,
                     0x2026, 0x2030, 0x2039, 0x203A, 0x20AC, 0x2122, 0x2190, 0x2191, 0x2192, 0x2193, 0x2212, 0xFFFD}) {
    set.push_back(c);
  }
  return set;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !bytes->empty();
}

bool WriteFile(const std::string& path, const void* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && ok;
}

int Round(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

// One glyph's bitmap at one horizontal phase, with its blank border rows and columns cut off.
struct Bitmap {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> coverage;
  long blur = 0;  // how much of the ink is in half-covered pixels
};

Bitmap Render(const stbtt_fontinfo& info, int glyph, float scale, float shift) {
  Bitmap b;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBoxSubpixel(&info, glyph, scale, scale, shift, 0, &x0, &y0, &x1, &y1);
  const int w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0) return b;
  std::vector<uint8_t> full(static_cast<size_t>(w) * h);
  stbtt_MakeGlyphBitmapSubpixel(&info, full.data(), w, h, w, scale, scale, shift, 0, glyph);
  int left = w, right = -1, top = h, bottom = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int c = full[static_cast<size_t>(y) * w + x];
      if (c == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      b.blur += static_cast<long>(c) * (255 - c);
    }
  }
  if (right < 0) return b;
  b.left = x0 + left;
  b.top = y0 + top;
  b.width = right - left + 1;
  b.height = bottom - top + 1;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) b.coverage.push_back(full[static_cast<size_t>(y) * w + x]);
  }
  return b;
}

// The sharpest of the eight phases; on a tie the one nearest to no shift.
Bitmap Sharpest(const stbtt_fontinfo& info, int glyph, float scale) {
  Bitmap best;
  bool first = true;
  for (int k : {0, 1, -1, 2, -2, 3, -3, 4}) {
    Bitmap b = Render(info, glyph, scale, static_cast<float>(k) / 8.0f);
    if (first || b.blur < best.blur) best = std::move(b);
    first = false;
  }
  return best;
}

bool MakeFont(const std::string& path, const std::vector<uint8_t>& source, const char* name, handheld::Font* font) {
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, source.data(), stbtt_GetFontOffsetForIndex(source.data(), 0))) {
    std::fprintf(stderr, "make_font: %s is not a TrueType font\n", path.c_str());
    return false;
  }
  const float scale = stbtt_ScaleForMappingEmToPixels(&info, kPixels);
  int ascender = 0, descender = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&info, &ascender, &descender, &lineGap);
  font->name = name;
  font->pixelSize = kPixels;
  // The ascender rounded up: nothing the design puts below it rises above the line box.
  font->ascent = static_cast<int>(std::ceil(static_cast<float>(ascender) * scale));
  font->lineHeight = Round(static_cast<float>(ascender - descender + lineGap) * scale);

  std::vector<int> glyphIds;
  std::vector<uint32_t> codePoints{0};  // glyph 0, the font's missing-glyph shape
  glyphIds.push_back(0);
  for (uint32_t c : CharacterSet()) {
    const int id = stbtt_FindGlyphIndex(&info, static_cast<int>(c));
    if (id == 0) continue;
    codePoints.push_back(c);
    glyphIds.push_back(id);
  }
  for (size_t i = 0; i < glyphIds.size(); ++i) {
    const Bitmap b = Sharpest(info, glyphIds[i], scale);
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, glyphIds[i], &advance, &bearing);
    handheld::Glyph g;
    g.codePoint = codePoints[i];
    g.offset = static_cast<uint32_t>(font->coverage.size());
    g.width = static_cast<uint8_t>(b.width);
    g.height = static_cast<uint8_t>(b.height);
    g.left = static_cast<int8_t>(b.left);
    g.top = static_cast<int8_t>(b.top);
    g.advance = static_cast<uint8_t>(Round(static_cast<float>(advance) * scale));
    font->coverage.insert(font->coverage.end(), b.coverage.begin(), b.coverage.end());
    font->glyphs.push_back(g);
  }
  font->missing = 0;
  for (size_t a = 0; a < glyphIds.size(); ++a) {
    for (size_t b = 0; b < glyphIds.size(); ++b) {
      const int adjust = Round(static_cast<float>(stbtt_GetGlyphKernAdvance(&info, glyphIds[a], glyphIds[b])) * scale);
      if (adjust != 0) font->kerning.push_back({static_cast<uint16_t>(a), static_cast<uint16_t>(b), static_cast<int16_t>(adjust)});
    }
  }
  return true;
}

// A name the font carries (the Windows platform's UTF-16 copy), as ASCII lines.
std::string NameString(const std::vector<uint8_t>& source, int id) {
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, source.data(), stbtt_GetFontOffsetForIndex(source.data(), 0))) return "";
  int length = 0;
  const char* utf16 = stbtt_GetFontNameString(&info, &length, STBTT_PLATFORM_ID_MICROSOFT, STBTT_MS_EID_UNICODE_BMP,
                                              STBTT_MS_LANG_ENGLISH, id);
  std::string text;
  for (int i = 0; utf16 != nullptr && i + 1 < length; i += 2) {
    const unsigned c = (static_cast<unsigned char>(utf16[i]) << 8) | static_cast<unsigned char>(utf16[i + 1]);
    if (c == '\r') continue;
    text += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return text;
}

// What the two files are, then the licence text the regular source font carries (its name 13).
std::string LicenceText(const std::vector<uint8_t> sources[2]) {
  std::string licence = NameString(sources[0], 13);
  if (licence.empty()) return "";
  if (licence.back() != '\n') licence += '\n';
  return "QuorvaneSans.qbf and QuorvaneSans-Bold.qbf (the family \"Quorvane Sans\") are 11-pixel bitmap\n"
         "renderings of " + NameString(sources[0], 4) + " and " + NameString(sources[1], 4) + " (" +
         NameString(sources[0], 5) + "), made by Quorvane's tools/make_font.\n"
         "They are renamed as the licence below asks of changed fonts.\n\n" + licence;
}

// Sample lines in both weights, black on white, as a binary PGM.
bool WritePreview(const std::string& path, const handheld::Font fonts[2]) {
  const std::u16string lines[] = {u"Click here to start", u"About Quorvane  Display Test  Float Test",
                                  u"The quick brown fox jumps over the lazy dog.",
                                  u"AVAWAY To Ty Yo LT 0123456789 %&@?!",
                                  u"\u00C4\u00D6\u00DC \u00E4\u00F6\u00FC \u00DF \u00E9\u00E8\u00EA \u00E7 \u00A9 \u20AC \u2026 \u2190\u2192 \u4E00"};
  const int width = 320, rowHeight = fonts[0].lineHeight + 2;
  const int height = rowHeight * 10 + 4;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 255);
  int y = 2;
  for (int weight = 0; weight < 2; ++weight) {
    for (const std::u16string& line : lines) {
      handheld::RasterizeLine(fonts[weight], 4, y, line, [&](int px, int py, unsigned c) {
        if (px >= 0 && py >= 0 && px < width && py < height) {
          uint8_t& p = pixels[static_cast<size_t>(py) * width + px];
          p = static_cast<uint8_t>(p * (255 - c) / 255);
        }
      });
      y += rowHeight;
    }
  }
  std::string out = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  out.append(pixels.begin(), pixels.end());
  return WriteFile(path, out.data(), out.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::string regular = kDefaultRegular, bold = kDefaultBold, output = "device/Windows/Fonts", preview;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--regular" || arg == "--bold" || arg == "--preview") && i + 1 < argc) {
      (arg == "--regular" ? regular : arg == "--bold" ? bold : preview) = argv[++i];
    } else if (!arg.empty() && arg[0] != '-') {
      output = arg;
    } else {
      std::fprintf(stderr, "usage: make_font [--regular FILE.ttf] [--bold FILE.ttf] [--preview OUT.pgm | FOLDER]\n");
      return 2;
    }
  }
  const std::string paths[2] = {regular, bold};
  const char* names[2] = {"Quorvane Sans", "Quorvane Sans Bold"};
  handheld::Font fonts[2];
  std::vector<uint8_t> sources[2];
  for (int i = 0; i < 2; ++i) {
    if (!ReadFile(paths[i], &sources[i])) {
      std::fprintf(stderr, "make_font: cannot read %s (Debian's fonts-dejavu-core has it)\n", paths[i].c_str());
      return 3;
    }
    if (!MakeFont(paths[i], sources[i], names[i], &fonts[i])) return 1;
  }
  if (!preview.empty()) return WritePreview(preview, fonts) ? 0 : 1;

  const char* files[2] = {"QuorvaneSans.qbf", "QuorvaneSans-Bold.qbf"};
  for (int i = 0; i < 2; ++i) {
    const std::vector<uint8_t> bytes = handheld::SerializeFont(fonts[i]);
    handheld::Font check;
    std::string error;
    if (!handheld::ParseFont(bytes.data(), bytes.size(), &check, &error)) {
      std::fprintf(stderr, "make_font: %s would not load: %s\n", files[i], error.c_str());
      return 1;
    }
    const std::string path = output + "/" + files[i];
    if (!WriteFile(path, bytes.data(), bytes.size())) {
      std::fprintf(stderr, "make_font: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("make_font: %s: %zu glyphs, %zu kerning pairs, %zu bytes\n", path.c_str(), fonts[i].glyphs.size(),
                fonts[i].kerning.size(), bytes.size());
  }
  const std::string licence = LicenceText(sources);
  if (licence.empty() || !WriteFile(output + "/LICENSE.txt", licence.data(), licence.size())) {
    std::fprintf(stderr, "make_font: cannot write the licence into %s\n", output.c_str());
    return 1;
  }
  return 0;
}
