// The full-screen pattern generators. They walk every pixel by the pitches of DisplayInfo, rows outer,
// columns inner, with 32-bit wrapping arithmetic; only the low 16 bits reach the pixel. Every one
// returns 0. The locking ones bracket their frame with GXBeginDraw / GXEndDraw themselves.
#pragma once
#include <cstdint>

int32_t IntPow(int32_t base, int32_t exponent);
int DrawXorPattern(int32_t originX, int32_t originY, int32_t shift);
int DrawProductPattern(int32_t originX, int32_t originY, int32_t shift);
int DrawSquaresPattern(int32_t originX, int32_t originY, int32_t shift);
int DrawSquaresPatternAt(int32_t originX, int32_t originY, int32_t shift, uint16_t* pixels);
int DrawFloatPattern(int32_t originX, int32_t originY, int32_t shift);
int DrawRingBand(int32_t originX, int32_t originY, int32_t shift, uint16_t* pixels, int32_t offset);

// The power function DrawFloatPattern calls, twice per pixel: the math library's pow. It is reached
// through a volatile pointer so that the optimiser cannot turn pow(x, 2.0) into x * x, which would
// make the Float test measure nothing of what it names. Tests swap it to count the calls.
using PowerFunction = double (*)(double, double);
extern volatile PowerFunction FloatPatternPower;
