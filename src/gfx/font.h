// The built-in 7 x 7 bitmap font and the text drawer that writes through a Surface.
#pragma once
#include <cstdint>
#include "gfx/surface.h"
#include "platform/wrap.h"

constexpr int kGlyphCount = 54;
constexpr int kBlankGlyph = 44;
extern const char* const FontCharset;               // "abcdefghijklmnopqrstuvwxyz0123456789:!?-=+[] .,><#'@/S"
extern char GlyphTable[kGlyphCount][7][8];           // seven row texts of 'o' (lit) and ':' (dark)
extern uint8_t CharMap[256];                         // glyph number of every 8-bit character

void BuildFont();
void DrawString(Surface* surface, const char* text, int32_t x, int32_t y);

// The cursor wraps past this column and the line advance stops at this row, which suits a 240 x 320
// portrait screen: 29 glyphs per line from x = 2.
constexpr int32_t kFontRightMargin = 230;
constexpr int32_t kFontLeftMargin = 2;
constexpr int32_t kFontBottomLine = 300;
constexpr int32_t kFontAdvance = 8;
constexpr int32_t kFontLineHeight = 9;
constexpr int32_t kFontPastMargin = 400;  // where a line end puts the cursor, forcing the wrap

// The lit pixels of DrawString, in drawing order, each passed to plot(x, y) (32-bit, wrapping;
// DrawString cuts them to 16 bits in PutPixel). Glyphs are lit column by column, each column top to
// bottom. A line feed or carriage return moves the cursor past the right margin, so the ordinary wrap
// starts the new line; a backspace steps back one glyph unless the cursor is at the left margin.
template <typename Plot>
void WalkString(const char* text, int32_t x, int32_t y, Plot plot) {
  int32_t cx = x, cy = y;
  for (const char* p = text; *p != 0; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\n' || c == '\r') {
      cx = kFontPastMargin;
    } else if (c == '\b') {
      if (cx > kFontLeftMargin) cx -= kFontAdvance;
    } else {
      // Capitals look up their lower-case entry, so the charset's own 'S' glyph is never reached.
      const unsigned index = (c >= 'A' && c <= 'Z') ? c + 32u : c;
      const char(*glyph)[8] = GlyphTable[CharMap[index]];
      for (int32_t col = 0; col < 7; ++col)
        for (int32_t row = 0; row < 7; ++row)
          if (glyph[row][col] == 'o') plot(WrapAdd(cx, col), WrapAdd(cy, row));
      cx = WrapAdd(cx, kFontAdvance);
    }
    if (cx > kFontRightMargin) {
      cx = kFontLeftMargin;
      if (cy < kFontBottomLine) cy += kFontLineHeight;
    }
  }
}
