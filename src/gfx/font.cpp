// The 7 x 7 font: 54 glyphs, one case, stored as row texts ('o' lit, ':' dark) and looked up through
// CharMap. DrawString lights glyph pixels only (never clears), column by column, through PutPixel, so
// text is clipped per pixel at every screen edge, negative coordinates included.
#include "gfx/font.h"

#include <cstring>


// A character's position here is its glyph number, so this string, kGlyphRows and kGlyphCount must
// change together and in the same order. For example 'a' is glyph 0, '0' is 26, ':' is 36 and the
// space is 44. A glyph counted without a character here would be read from the string's
// terminator.
const char* const FontCharset = "abcdefghijklmnopqrstuvwxyz0123456789:!?-=+[] .,><#'@/S";
// Indexed by glyph, then row, then column; the eighth byte of a row holds its terminator, so each
// row is also a C string. All zero until BuildFont has run.
char GlyphTable[kGlyphCount][7][8];
// Glyph number for each possible byte value, so a lookup by unsigned char needs no range check.
// Before BuildFont every entry is 0, the number of 'a', not of the blank.
uint8_t CharMap[256];

namespace {

// The glyphs in charset order, each as its seven rows top to bottom.
const char* const kGlyphRows[kGlyphCount][7] = {
    {"oooo:::", "oo:oo::", "oo::oo:", "oo:::oo", "ooooooo", "oo:::oo", "oo:::oo"},  // a
    {"oooo:::", "oo:oo::", ":oo::::", "ooooo::", "oo::oo:", "oo:::oo", "oooooo:"},  // b
    {"::ooooo", ":oo::::", "oo:::::", "oo:::::", "oo:::::", "oo:::::", ":oooooo"},  // c
    {"oooo:::", "oo:oo::", "oo::oo:", "oo:::oo", "oo:::oo", "oo:::oo", "oooooo:"},  // d
    {"ooooooo", "oo:::::", "oo:::::", "ooooooo", "oo:::::", "oo:::::", "ooooooo"},  // e
    {"ooooooo", "oo:::::", "oo:::::", "ooooo::", "oo:::::", "oo:::::", "oo:::::"},  // f
    {"::oooo:", ":oo::::", "oo:::::", "oo:oooo", "oo:::oo", "oo:::oo", ":oooooo"},  // g
    {"oo::::o", "oo::::o", "oo::::o", "ooooooo", "oo::::o", "oo::::o", "oo::::o"},  // h
    {"::oooo:", ":::oo::", ":::oo::", ":::oo::", ":::oo::", ":::oo::", "::oooo:"},  // i
    {"::ooooo", ":::::oo", ":::::oo", ":::::oo", "oo:::oo", ":oo:oo:", "::ooo::"},  // j
    {"oo::oo:", "oo:oo::", "oooo:::", "ooo::::", "ooooo::", "oo::oo:", "oo:::oo"},  // k
    {"oo:::::", "oo:::::", "oo:::::", "oo:::::", "oo:::::", "oo:::::", "ooooooo"},  // l
    {"o:::::o", "oo:::oo", "ooo:ooo", "ooooooo", "oo:o:oo", "oo:::oo", "oo:::oo"},  // m
    {"oo:::oo", "ooo::oo", "oooo:oo", "oo:oooo", "oo::ooo", "oo:::oo", "oo:::oo"},  // n
    {"::ooo::", ":oo:oo:", "oo:::oo", "oo:::oo", "oo:::oo", "oo:::oo", ":ooooo:"},  // o
    {"ooooo::", "oo::oo:", "oo:::oo", "oo:::oo", "oooooo:", "oo:::::", "oo:::::"},  // p
    {"::ooo::", ":oo:oo:", "oo:::oo", "oo:o:oo", "oo:oooo", "oo::oo:", ":ooo:oo"},  // q
    {"ooooo::", "oo::oo:", "oo:::oo", "oooooo:", "oo:oo::", "oo::oo:", "oo:::oo"},  // r
    {"::ooooo", ":oo::::", "oo:::::", "ooooooo", ":::::oo", "::::oo:", "ooooo::"},  // s
    {"ooooooo", ":::oo::", ":::oo::", ":::oo::", ":::oo::", ":::oo::", ":::oo::"},  // t
    {"oo:::oo", "oo:::oo", "oo:::oo", "oo:::oo", "oo:::oo", "oo::oo:", ":oooo::"},  // u
    {"oo:::oo", "oo:::oo", ":oo:oo:", ":oo:oo:", "::ooo::", "::ooo::", ":::o:::"},  // v
    {"oo:::oo", "oo:::oo", "oo:::oo", "oo:::oo", "oo:o:oo", ":ooooo:", "::o:o::"},  // w
    {"oo::::o", ":oo::oo", "::oooo:", ":::oo::", "::oooo:", ":oo::oo", "oo::::o"},  // x
    {"oo::::o", ":oo::oo", "::oooo:", ":::oo::", ":::oo::", ":::oo::", ":::oo::"},  // y
    {"ooooooo", "::::oo:", ":::oo::", "::oo:::", ":oo::::", "oo:::::", "ooooooo"},  // z
    {":ooooo:", "oo:::oo", "oo:::oo", ":::::::", "oo:::oo", "oo:::oo", ":ooooo:"},  // 0
    {":::::::", ":::::oo", ":::::oo", ":::::::", ":::::oo", ":::::oo", ":::::::"},  // 1
    {":ooooo:", ":::::oo", ":::::oo", ":ooooo:", "oo:::::", "oo:::::", ":ooooo:"},  // 2
    {":ooooo:", ":::::oo", ":::::oo", ":ooooo:", ":::::oo", ":::::oo", ":ooooo:"},  // 3
    {":::::::", "oo:::oo", "oo:::oo", ":ooooo:", ":::::oo", ":::::oo", ":::::::"},  // 4
    {":ooooo:", "oo:::::", "oo:::::", ":ooooo:", ":::::oo", ":::::oo", ":ooooo:"},  // 5
    {":ooooo:", "oo:::::", "oo:::::", ":ooooo:", "oo:::oo", "oo:::oo", ":ooooo:"},  // 6
    {":ooooo:", ":::::oo", ":::::oo", ":::::::", ":::::oo", ":::::oo", ":::::::"},  // 7
    {":ooooo:", "oo:::oo", "oo:::oo", ":ooooo:", "oo:::oo", "oo:::oo", ":ooooo:"},  // 8
    {":ooooo:", "oo:::oo", "oo:::oo", ":ooooo:", ":::::oo", ":::::oo", ":ooooo:"},  // 9
    {":::::::", ":::::::", ":::o:::", ":::::::", ":::::::", ":::o:::", ":::::::"},  // :
    {":::oo::", ":::oo::", ":::oo::", ":::oo::", ":::::::", ":::oo::", ":::oo::"},  // !
    {":oooo::", "::::oo:", "::::oo:", ":::oo::", ":::::::", "::oo:::", "::oo:::"},  // ?
    {":::::::", ":::::::", ":::::::", "::oooo:", ":::::::", ":::::::", ":::::::"},  // -
    {":::::::", ":::::::", ":::::::", ":ooooo:", ":::::::", ":ooooo:", ":::::::"},  // =
    {":::::::", ":::o:::", ":::o:::", ":::o:::", ":::o:::", ":::o:::", ":::::::"},  // +
    {"::ooo::", "::o::::", "::o::::", "::o::::", "::o::::", "::o::::", "::ooo::"},  // [
    {"::ooo::", "::::o::", "::::o::", "::::o::", "::::o::", "::::o::", "::ooo::"},  // ]
    {":::::::", ":::::::", ":::::::", ":::::::", ":::::::", ":::::::", ":::::::"},  // space
    {":::::::", ":::::::", ":::::::", ":::::::", ":::::::", ":::oo::", ":::oo::"},  // .
    {":::::::", ":::::::", ":::::::", ":::::::", "::::o::", "::::o::", ":::o:::"},  // ,
    {":o:::::", "::o::::", ":::o:::", "::::o::", ":::o:::", "::o::::", ":o:::::"},  // >
    {"::::o::", ":::o:::", "::o::::", ":o:::::", "::o::::", ":::o:::", "::::o::"},  // <
    {"ooooooo", "ooooooo", "ooooooo", "ooooooo", "ooooooo", "ooooooo", "ooooooo"},  // #
    {":::o:::", ":::o:::", "::o::::", ":::::::", ":::::::", ":::::::", ":::::::"},  // '
    {"::ooo::", ":o:::o:", "o::oo:o", "o:o:::o", "o::oooo", ":o:::::", "::oooo:"},  // @
    {"::::::o", ":::::o:", "::::o::", ":::o:::", "::o::::", ":o:::::", "o::::::"},  // /
    {"o::::::", ":o:::::", "::o::::", ":::o:::", "::::o::", ":::::o:", "::::::o"},  // S (never drawn)
};

}  // namespace

// Has to run before the first text is drawn, since both tables start out zeroed. Running it again
// writes the same values.
void BuildFont() {
  // Eight bytes take the seven pixels and the terminator. Every row literal must therefore be
  // exactly seven characters long: a shorter one would make memcpy read past its end.
  for (int n = 0; n < kGlyphCount; ++n)
    for (int row = 0; row < 7; ++row) std::memcpy(GlyphTable[n][row], kGlyphRows[n][row], 8);
  // Every byte starts as the blank glyph, so a character outside the charset, such as a capital A,
  // maps to a blank instead of to glyph 0. This has to come before the loop below, which it would
  // otherwise wipe out.
  std::memset(CharMap, kBlankGlyph, sizeof CharMap);
  // The cast keeps the index from going negative where char is signed. If a character stood in the
  // charset twice, its later position would win.
  for (int n = 0; n < kGlyphCount; ++n) CharMap[static_cast<unsigned char>(FontCharset[n])] = static_cast<uint8_t>(n);
}

// The walk turns the text into the positions of its lit pixels, and the callback only plots them.
// Positions stay signed up to that point, so a string that starts left of the screen can still
// show its later columns: at x = -3 the first glyph's columns 0 to 2 fall outside and column 3
// lands on 0.
void DrawString(Surface* surface, const char* text, int32_t x, int32_t y) {
  WalkString(text, x, y, [surface](int32_t px, int32_t py) {
    // Narrowing turns a negative coordinate into a large one: -1 becomes 65535, which lies beyond
    // the far edge of any smaller surface, so the pixel is clipped like one too far right or down.
    // Only the low 16 bits survive, and 65536 would come back as 0, so positions must stay well
    // below that.
    PutPixel(surface, static_cast<uint16_t>(px), static_cast<uint16_t>(py));
  });
}
