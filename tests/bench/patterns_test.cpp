// The pattern generators: sample pixels, the shift rule for every generator family, the walk through
// negative pitches (the picture in screen terms must not change), the ring band's rows, and that the
// Float pattern really calls pow twice per pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "bench/patterns.h"
#include "handheld/device.h"
#include "handheld/test_hooks.h"
#include "handheld/display.h"
#include "platform/gapi.h"
#include "platform/wrap.h"
#include "support/fresh_device.h"

namespace {

using handheld::Screen;

// Screens are stored row by row, 240 pixels to a row, so column 5 of row 3 is index 725. Neither
// coordinate is range-checked.
uint16_t At(const Screen& screen, int x, int y) { return screen[static_cast<size_t>(y) * 240 + x]; }

// Straight per-pixel formulas, independent of the generators' incremental walk.
uint32_t ShiftedLogical(uint32_t v, int32_t shift) {
  // Just the low byte of the shift counts, and a count of 32 or more clears the value: 257 shifts
  // by 1, 256 by nothing, and 32 gives 0.
  if (shift >= 0) return ShlOrZero(v, static_cast<uint32_t>(shift) & 0xFF);
  // WrapNeg keeps the negation of INT32_MIN defined: it stays 0x80000000, whose low byte is 0, so
  // the value comes back unshifted. For -300 the count is 300 & 0xFF = 44, which gives 0.
  return ShrLogical(v, static_cast<uint32_t>(WrapNeg(shift)) & 0xFF);
}
// Differs from ShiftedLogical to the right alone, where the sign bit fills in and counts of 32 or
// more leave 0 or -1. The left shift goes through uint32_t, so bits pushed past the sign are
// simply lost.
int32_t ShiftedArithmetic(int32_t v, int32_t shift) {
  if (shift >= 0) return static_cast<int32_t>(ShlOrZero(static_cast<uint32_t>(v), static_cast<uint32_t>(shift) & 0xFF));
  return ShrArith(v, static_cast<uint32_t>(WrapNeg(shift)) & 0xFF);
}
// Wraps in 32 bits: 46341 squared is 2147488281, which becomes -2147479015.
int32_t Square(int32_t v) { return WrapMul(v, v); }

using Formula = std::function<uint16_t(int32_t X, int32_t Y)>;

// The formula receives pattern coordinates, not screen ones. They are added with wrapping, so from
// origin INT32_MAX the second column is INT32_MIN.
Screen Expected(int32_t originX, int32_t originY, const Formula& formula) {
  Screen screen(240 * 320);
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x) screen[y * 240 + x] = formula(WrapAdd(originX, x), WrapAdd(originY, y));
  return screen;
}

class PatternTest : public FreshDevice {};

TEST(IntPow, MultipliesInThirtyTwoBitsThatWrap) {
  struct Case { int32_t base, exponent, expected; };
  // Exponents of zero or less give 1. The powers of two check the edge of the range: (-2)^31 just
  // fits as INT32_MIN, while 2^32 wraps to 0.
  const Case cases[] = {{7, 0, 1}, {7, -1, 1}, {-3, 2, 9}, {46341, 2, -2147479015}, {3, 3, 27},
                        {-2, 31, INT32_MIN}, {2, 32, 0}, {0, 0, 1}};
  for (const Case& c : cases) EXPECT_EQ(IntPow(c.base, c.exponent), c.expected) << c.base << "^" << c.exponent;
}

TEST_F(PatternTest, SamplePixels) {
  DrawXorPattern(0, 0, 0);
  EXPECT_EQ(At(handheld::ScreenForTests(), 5, 3), 6);
  DrawXorPattern(0, 0, 1);
  EXPECT_EQ(At(handheld::ScreenForTests(), 5, 3), 12);
  DrawXorPattern(0, 0, -1);
  EXPECT_EQ(At(handheld::ScreenForTests(), 5, 3), 3);
  // 3 * 5 = 15, masked with X = 3, leaves 3.
  DrawProductPattern(0, 0, 0);
  EXPECT_EQ(At(handheld::ScreenForTests(), 3, 5), 3);
  // 9 | 16 = 25; the squares are ORed, not added, though the two agree here.
  DrawSquaresPattern(0, 0, 0);
  EXPECT_EQ(At(handheld::ScreenForTests(), 3, 4), 25);
  // X is -1, so an arithmetic shift would show 0xFFFF instead.
  DrawXorPattern(-1, 0, -20);  // logical: 0xFFFFFFFF >> 20
  EXPECT_EQ(At(handheld::ScreenForTests(), 0, 0), 0x0FFF);
  DrawSquaresPattern(46341, 0, -20);  // arithmetic: a wrapped, negative square keeps its sign
  EXPECT_EQ(At(handheld::ScreenForTests(), 0, 0), static_cast<uint16_t>(-2147479015 >> 20));
  // A right shift of 32 leaves nothing but copies of the sign, hence all ones for this negative
  // square.
  DrawSquaresPattern(46341, 0, -32);
  EXPECT_EQ(At(handheld::ScreenForTests(), 0, 0), 0xFFFF);
}

// Whole pictures against the formulas, for arguments that exercise every branch of the shift rule.
TEST_F(PatternTest, WholePicturesFollowTheirFormulas) {
  const int32_t shifts[] = {0, 1, 15, 16, 31, 32, 256, 257, -1, -4, -31, -32, -40, -256, -300, INT32_MIN};
  // 46341 is the first integer whose square passes INT32_MAX, so the third pair has wrapped,
  // negative squares; the last pair makes the X coordinate itself wrap after one column.
  const int32_t origins[][2] = {{0, 0}, {606, -102}, {-46341, 46340}, {INT32_MAX, INT32_MIN}};
  for (const auto& o : origins)
    for (int32_t s : shifts) {
      SCOPED_TRACE(testing::Message() << "origins " << o[0] << "," << o[1] << " shift " << s);
      DrawXorPattern(o[0], o[1], s);
      EXPECT_EQ(handheld::ScreenForTests(), Expected(o[0], o[1], [s](int32_t X, int32_t Y) {
                  return static_cast<uint16_t>(ShiftedLogical(static_cast<uint32_t>(X ^ Y), s));
                }));
      // The shift moves the mask X, never the product, so a count of 32 or more gives a black
      // picture.
      DrawProductPattern(o[0], o[1], s);
      EXPECT_EQ(handheld::ScreenForTests(), Expected(o[0], o[1], [s](int32_t X, int32_t Y) {
                  return static_cast<uint16_t>(static_cast<uint32_t>(WrapMul(X, Y)) & ShiftedLogical(static_cast<uint32_t>(X), s));
                }));
      DrawSquaresPattern(o[0], o[1], s);
      const Screen squares = Expected(o[0], o[1], [s](int32_t X, int32_t Y) {
        return static_cast<uint16_t>(ShiftedArithmetic(Square(X) | Square(Y), s));
      });
      EXPECT_EQ(handheld::ScreenForTests(), squares);
      // DrawSquaresPattern has just left this same picture on the screen; without a new device the
      // comparison would pass even if DrawSquaresPatternAt drew nothing.
      MakeFreshDevice();
      uint16_t* pixels = static_cast<uint16_t*>(GXBeginDraw());
      DrawSquaresPatternAt(o[0], o[1], s, pixels);
      GXEndDraw();
      EXPECT_EQ(handheld::ScreenForTests(), squares);
    }
}

TEST_F(PatternTest, ShiftRuleEdges) {
  DrawXorPattern(0, 0, 0);
  const Screen plain = handheld::ScreenForTests();
  DrawXorPattern(0, 0, 256);
  EXPECT_EQ(handheld::ScreenForTests(), plain);
  // -300 belongs here because its count is 44, still past 31.
  for (int32_t s : {32, -32, -300}) {
    DrawXorPattern(0, 0, s);
    EXPECT_EQ(handheld::ScreenForTests(), Screen(240 * 320, 0)) << s;
  }
  DrawSquaresPattern(0, 0, -40);  // all squares non-negative here
  EXPECT_EQ(handheld::ScreenForTests(), Screen(240 * 320, 0));
  // A pixel keeps the low 16 bits, and a left shift of 16 or more fills those with zeros whatever
  // the squares are.
  for (int32_t s = 16; s <= 31; ++s) {
    DrawSquaresPattern(5, 9, s);
    EXPECT_EQ(handheld::ScreenForTests(), Screen(240 * 320, 0)) << s;
  }
}

TEST_F(PatternTest, FloatPatternEqualsSquaresForTheTestsShifts) {
  // From origin 0,0 the ORed squares stay below 2^17, so even a shift of 9 stays below 2^26 and
  // nothing overflows.
  for (int32_t s = 0; s <= 9; ++s) {
    DrawSquaresPattern(0, 0, s);
    const Screen squares = handheld::ScreenForTests();
    DrawFloatPattern(0, 0, s);
    EXPECT_EQ(handheld::ScreenForTests(), squares) << s;
  }
  DrawSquaresPattern(3, 4, -3);
  const Screen negative = handheld::ScreenForTests();
  DrawFloatPattern(3, 4, -3);
  EXPECT_EQ(handheld::ScreenForTests(), negative);
}

TEST_F(PatternTest, FloatPatternOutsideItsRangeIsDefined) {
  // Squares beyond 32 bits saturate (a choice; the Float test never goes there); UBSan watches.
  DrawFloatPattern(-5, 70000, 0);
  // 70000 squared is 4,900,000,000, more than 32 bits hold. No picture is compared: the test asks
  // that both shift directions run to the end.
  DrawFloatPattern(-5, 70000, -1);
  SUCCEED();
}

// PowerFunction is a plain function pointer and can carry no context, so the recorder finds its
// list here. It must be set before RecordingPower is installed, which does not check for null.
std::vector<double>* recordedBases = nullptr;
double RecordingPower(double base, double exponent) {
  recordedBases->push_back(base);
  return std::pow(base, exponent);
}

TEST_F(PatternTest, FloatPatternCallsPowTwicePerPixelXThenY) {
  std::vector<double> bases;
  recordedBases = &bases;
  const PowerFunction original = FloatPatternPower;
  FloatPatternPower = RecordingPower;
  DrawFloatPattern(0, 7, 0);
  // Put back before the first assertion: a failing ASSERT leaves the test at once, and the hook
  // would then point later tests at a destroyed vector.
  FloatPatternPower = original;
  recordedBases = nullptr;
  // An ASSERT, since the indexing below needs the full 153,600 entries.
  ASSERT_EQ(bases.size(), 2u * 240 * 320);
  EXPECT_EQ(std::vector<double>(bases.begin(), bases.begin() + 6), (std::vector<double>{0, 7, 1, 7, 2, 7}));
  EXPECT_EQ(bases[2 * 240], 0.0);  // second row starts from column 0 ...
  EXPECT_EQ(bases[2 * 240 + 1], 8.0);  // ... with Y = 8
  EXPECT_EQ(FloatPatternPower, static_cast<PowerFunction>(::pow));  // the program itself calls the library
}

TEST_F(PatternTest, RingBandLeavesTheBarsAndDrawsRings) {
  const Screen before = handheld::ScreenForTests();
  uint16_t* pixels = static_cast<uint16_t*>(GXBeginDraw());
  // Origins of -120 and -160 put the rings' centre at pixel 120,160.
  DrawRingBand(-120, -160, -10, pixels, 0);
  GXEndDraw();
  const Screen band = handheld::ScreenForTests();
  EXPECT_EQ(At(band, 120, 160), 0);
  // 120 * 120 + 134 * 134 = 32356, and 32356 >> 10 = 31.
  EXPECT_EQ(At(band, 0, 26), 31);
  for (int y = 0; y < 320; ++y) {
    // The band leaves 26 rows free at the top and 26 at the bottom.
    if (y >= 26 && y <= 293) continue;
    for (int x = 0; x < 240; ++x) ASSERT_EQ(At(band, x, y), At(before, x, y)) << x << "," << y;
  }
  for (int y = 26; y <= 293; ++y)
    for (int x = 0; x < 240; ++x) {
      const int32_t s = (x - 120) * (x - 120) + (y - 160) * (y - 160);
      ASSERT_EQ(At(band, x, y), s >> 10) << x << "," << y;
    }
  // Offset only with a negative shift; a positive shift shifts left.
  pixels = static_cast<uint16_t*>(GXBeginDraw());
  // Pixel 3,26 has X = 4 and Y = 28, so the sum of squares is 800: this call gives 1000 + 400 =
  // 1400, the next one 800 << 2 = 3200 without the offset.
  DrawRingBand(1, 2, -1, pixels, 1000);
  EXPECT_EQ(At(handheld::ScreenForTests(), 3, 26), 1000 + ((16 + 28 * 28) >> 1));
  DrawRingBand(1, 2, 2, pixels, 1000);
  EXPECT_EQ(At(handheld::ScreenForTests(), 3, 26), (16 + 28 * 28) << 2);
  GXEndDraw();
}

TEST_F(PatternTest, NothingIsDrawnWithoutAFrameBufferOrRows) {
  const Screen before = handheld::ScreenForTests();
  // The count is compared below to tell a lock that was released from one that was never obtained.
  const uint64_t frames = handheld::FramesDrawn();
  EXPECT_EQ(DrawSquaresPatternAt(0, 0, 0, nullptr), 0);
  EXPECT_EQ(DrawRingBand(0, 0, 0, nullptr, 0), 0);
  handheld::SetBeginDrawFailsForTests(true);
  EXPECT_EQ(DrawXorPattern(0, 0, 0), 0);
  EXPECT_EQ(DrawProductPattern(0, 0, 0), 0);
  EXPECT_EQ(DrawSquaresPattern(0, 0, 0), 0);
  EXPECT_EQ(DrawFloatPattern(0, 0, 0), 0);
  handheld::SetBeginDrawFailsForTests(false);
  EXPECT_EQ(handheld::FramesDrawn(), frames) << "a failed lock is not released";
  EXPECT_EQ(handheld::ScreenForTests(), before);

  // A display of 52 rows has no band; one of no rows or columns draws nothing but still releases.
  const GXDisplayProperties real = DisplayInfo;
  // 52 rows are exactly the two 26-row margins.
  DisplayInfo.height = 52;
  uint16_t* pixels = static_cast<uint16_t*>(GXBeginDraw());
  DrawRingBand(-120, -160, -10, pixels, 0);
  GXEndDraw();
  DisplayInfo.height = 0;
  DrawXorPattern(0, 0, 0);
  // Restored in between so that the next case has zero columns but its full height.
  DisplayInfo = real;
  DisplayInfo.width = 0;
  DrawSquaresPattern(0, 0, 0);
  DisplayInfo = real;
  // One release for the explicit lock around the ring band, and one each from the xor and squares
  // generators.
  EXPECT_EQ(handheld::FramesDrawn(), frames + 3);
  EXPECT_EQ(handheld::ScreenForTests(), before);
}

// Every generator, on layouts whose pitches are negative, must leave the portrait picture.
TEST(PatternWalk, NegativePitchesGiveTheSamePictureInScreenTerms) {
  const std::function<void()> draws[] = {
      [] { DrawXorPattern(606, 12, -1); },
      [] { DrawProductPattern(-7, 1000, -3); },
      [] { DrawSquaresPattern(606, -102, 3); },
      [] { DrawFloatPattern(0, 0, 4); },
      [] {
        // Both generators draw under one lock, the band over the squares, so the picture also
        // shows that the band's rows land in the right place.
        uint16_t* pixels = static_cast<uint16_t*>(GXBeginDraw());
        DrawSquaresPatternAt(-50, 30, -6, pixels);
        DrawRingBand(-120, -160, -10, pixels, 0);
        GXEndDraw();
      },
  };
  for (size_t i = 0; i < std::size(draws); ++i) {
    MakeFreshDevice();
    draws[i]();
    const Screen portrait = handheld::ScreenForTests();
    for (const char* profile : {"inverted565", "rotated565"}) {
      MakeFreshDevice(profile);
      // Guards the test itself: with both pitches positive, the comparison would say nothing about
      // walking backwards.
      ASSERT_LT(std::min(DisplayInfo.xPitch, DisplayInfo.yPitch), 0) << profile;
      draws[i]();
      EXPECT_EQ(handheld::ScreenForTests(), portrait) << "generator " << i << " on " << profile;
    }
  }
}

}  // namespace
