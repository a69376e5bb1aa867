// The built-in 7 x 7 bitmap font and the text drawer that writes through a Surface.
#pragma once
#include <cstdint>
#include "gfx/surface.h"

constexpr int kGlyphCount = 54;
constexpr int kBlankGlyph = 44;
extern const char* const FontCharset;               // "abcdefghijklmnopqrstuvwxyz0123456789:!?-=+[] .,><#'@/S"
extern char GlyphTable[kGlyphCount][7][8];           // seven row texts of 'o' (lit) and ':' (dark)
extern uint8_t CharMap[256];                         // glyph number of every 8-bit character

void BuildFont();
void DrawString(Surface* surface, const char* text, int32_t x, int32_t y);
