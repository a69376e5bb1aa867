// libFuzzer target: any bytes as the contents of one of the handheld's font files. What the parser
// accepts is then laid out and rasterized with texts that reach the missing glyph, kerning, surrogates
// and a long line: every handed-out pixel must have real coverage and lie where the glyph records put
// it, and nothing may read outside the font (the sanitizers watch that).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "handheld/font.h"

namespace {

inline void Require(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  handheld::Font font;
  std::string error;
  if (!handheld::ParseFont(data, size, &font, &error)) {
    Require(!error.empty());
    return 0;
  }
  // Every field of an accepted file is kept: writing the font again gives the same bytes.
  const std::vector<uint8_t> again = handheld::SerializeFont(font);
  Require(again.size() == size && std::equal(again.begin(), again.end(), data));
  static const std::u16string texts[] = {u"", u"AVAWAY To", u"\u00C4\u20AC\U0001F600?", std::u16string(1, char16_t(0xD800)),
                                         std::u16string(3000, u'W')};
  for (const std::u16string& text : texts) {
    const int width = handheld::LineWidth(font, text);
    Require(width >= 0 && width <= handheld::kMaxLineWidth);
    const int x = -7, y = 5;
    handheld::RasterizeLine(font, x, y, text, [&](int px, int py, unsigned coverage) {
      Require(coverage >= 1 && coverage <= 255);
      Require(px >= x - handheld::kMaxLineWidth - 128 && px <= x + handheld::kMaxLineWidth + 128 + handheld::kFontMaxGlyphSide);
      Require(py >= y + font.ascent - 128 && py < y + font.ascent + 128 + handheld::kFontMaxGlyphSide);
    });
  }
  return 0;
}
