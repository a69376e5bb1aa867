// The pattern generators: the per-pixel workload of the timed 2D tests and the pictures of the
// summary, the flicker test and the explorer.
//
// Every generator walks the frame buffer the same way: rows outer, columns inner, the pixel address
// stepping by DisplayInfo's pitches (bytes, halved into 16-bit words by an arithmetic shift), whatever
// their signs. Sums and products wrap at 32 bits (platform/wrap.h); only the low 16 bits are stored.
// The work per pixel is what the tests measure, so nothing is cached between pixels or frames beyond
// the row values the walk itself defines.
//
// The shift rule: shift >= 0 shifts left by its low 8 bits; shift < 0 shifts right by the low 8 bits
// of its negation, logically or arithmetically by generator; counts of 32 or more shift everything out
// (0, or -1 for a negative value under an arithmetic shift).
#include "bench/patterns.h"

#include <cmath>
#include <cstddef>

#include "platform/gapi.h"
#include "platform/wrap.h"

volatile PowerFunction FloatPatternPower = ::pow;

namespace {

// A shift argument decoded once per frame.
struct ShiftRule {
  bool left;
  uint32_t count;
};

ShiftRule DecodeShift(int32_t shift) {
  if (shift >= 0) return {true, static_cast<uint32_t>(shift) & 0xFFu};
  return {false, static_cast<uint32_t>(WrapNeg(shift)) & 0xFFu};
}

inline uint32_t ShiftLogical(uint32_t value, ShiftRule rule) {
  return rule.left ? ShlOrZero(value, rule.count) : ShrLogical(value, rule.count);
}

inline int32_t ShiftArithmetic(int32_t value, ShiftRule rule) {
  return rule.left ? static_cast<int32_t>(ShlOrZero(static_cast<uint32_t>(value), rule.count))
                   : ShrArith(value, rule.count);
}

// The frame-buffer geometry of one walk, in 16-bit words.
struct Walk {
  uint32_t width;
  uint32_t height;
  ptrdiff_t xStep;
  ptrdiff_t yStep;
};

Walk CurrentWalk() {
  return {DisplayInfo.width, DisplayInfo.height, DisplayInfo.xPitch >> 1, DisplayInfo.yPitch >> 1};
}

// The row values a generator computes once per row (none by default).
struct NoRowValues {
  void operator()(uint32_t) const {}
};

// Visits rows [firstRow, lastRow] and every column: startRow(y) once per row, then pixel(x, y) for the
// value to store. Offsets are kept as integers so that a walk with negative pitches never forms an
// address outside the frame buffer.
template <typename PixelValue, typename RowStart = NoRowValues>
void WalkRows(uint16_t* pixels, const Walk& walk, uint32_t firstRow, uint32_t lastRow, PixelValue pixel,
              RowStart startRow = {}) {
  ptrdiff_t rowOffset = static_cast<ptrdiff_t>(firstRow) * walk.yStep;
  for (uint32_t y = firstRow; y <= lastRow; ++y) {
    startRow(y);
    ptrdiff_t offset = rowOffset;
    for (uint32_t x = 0; x < walk.width; ++x) {
      pixels[offset] = static_cast<uint16_t>(pixel(x, y));
      offset += walk.xStep;
    }
    rowOffset += walk.yStep;
  }
}

template <typename PixelValue, typename RowStart = NoRowValues>
void WalkAll(uint16_t* pixels, const Walk& walk, PixelValue pixel, RowStart startRow = {}) {
  if (walk.height == 0) return;
  WalkRows(pixels, walk, 0, walk.height - 1, pixel, startRow);
}

// Locks the frame buffer, draws one frame and releases it; with no frame buffer nothing is drawn and
// nothing is released.
template <typename PixelValue, typename RowStart = NoRowValues>
void LockedFrame(PixelValue pixel, RowStart startRow = {}) {
  uint16_t* pixels = static_cast<uint16_t*>(GXBeginDraw());
  if (pixels == nullptr) return;
  WalkAll(pixels, CurrentWalk(), pixel, startRow);
  GXEndDraw();
}

inline int32_t Coordinate(int32_t origin, uint32_t index) { return WrapAdd(origin, static_cast<int32_t>(index)); }

inline uint32_t SquaresValue(int32_t originX, int32_t originY, ShiftRule rule, uint32_t x, uint32_t y) {
  const int32_t squares = IntPow(Coordinate(originX, x), 2) | IntPow(Coordinate(originY, y), 2);
  return static_cast<uint32_t>(ShiftArithmetic(squares, rule));
}

// Double to 32-bit integer by truncation; a value outside the target's range saturates instead of
// being undefined (only reached by origins the Float test never passes).
inline uint32_t TruncateUnsigned(double value) {
  if (!(value >= 0.0)) return 0;
  if (value >= 4294967296.0) return UINT32_MAX;
  return static_cast<uint32_t>(value);
}
inline int32_t TruncateSigned(double value) {
  if (!(value > -2147483649.0)) return INT32_MIN;
  if (value >= 2147483648.0) return INT32_MAX;
  return static_cast<int32_t>(value);
}

}  // namespace

int DrawXorPattern(int32_t originX, int32_t originY, int32_t shift) {
  const ShiftRule rule = DecodeShift(shift);
  LockedFrame([=](uint32_t x, uint32_t y) {
    const uint32_t value = static_cast<uint32_t>(Coordinate(originX, x) ^ Coordinate(originY, y));
    return ShiftLogical(value, rule);
  });
  return 0;
}

int DrawProductPattern(int32_t originX, int32_t originY, int32_t shift) {
  const ShiftRule rule = DecodeShift(shift);
  // The product X * Y is carried along the row: it starts at originX * Y and grows by Y per column.
  int32_t rowY = 0, product = 0;
  LockedFrame(
      [&](uint32_t x, uint32_t) {
        const uint32_t value =
            static_cast<uint32_t>(product) & ShiftLogical(static_cast<uint32_t>(Coordinate(originX, x)), rule);
        product = WrapAdd(product, rowY);
        return value;
      },
      [&](uint32_t y) {
        rowY = Coordinate(originY, y);
        product = WrapMul(originX, rowY);
      });
  return 0;
}

int DrawSquaresPattern(int32_t originX, int32_t originY, int32_t shift) {
  const ShiftRule rule = DecodeShift(shift);
  LockedFrame([=](uint32_t x, uint32_t y) { return SquaresValue(originX, originY, rule, x, y); });
  return 0;
}

int DrawSquaresPatternAt(int32_t originX, int32_t originY, int32_t shift, uint16_t* pixels) {
  if (pixels == nullptr) return 0;
  const ShiftRule rule = DecodeShift(shift);
  WalkAll(pixels, CurrentWalk(), [=](uint32_t x, uint32_t y) { return SquaresValue(originX, originY, rule, x, y); });
  return 0;
}

int DrawFloatPattern(int32_t originX, int32_t originY, int32_t shift) {
  const ShiftRule rule = DecodeShift(shift);
  double rowY = 0.0;  // the row's coordinate, converted once per row
  LockedFrame(
      [&](uint32_t x, uint32_t) {
    const double columnX = static_cast<double>(static_cast<uint32_t>(Coordinate(originX, x)));
    const double squareX = FloatPatternPower(columnX, 2.0);
    const double squareY = FloatPatternPower(rowY, 2.0);
    if (rule.left) return ShlOrZero(TruncateUnsigned(squareY) | TruncateUnsigned(squareX), rule.count);
    return static_cast<uint32_t>(ShrArith(TruncateSigned(squareY) | TruncateSigned(squareX), rule.count));
      },
      [&](uint32_t y) { rowY = static_cast<double>(static_cast<uint32_t>(Coordinate(originY, y))); });
  return 0;
}

int DrawRingBand(int32_t originX, int32_t originY, int32_t shift, uint16_t* pixels, int32_t offset) {
  if (pixels == nullptr) return 0;
  const Walk walk = CurrentWalk();
  // The band leaves the task bar's 26 rows and the menu bar's 26 rows alone.
  constexpr uint32_t kBarRows = 26;
  if (walk.height <= 2 * kBarRows) return 0;
  const ShiftRule rule = DecodeShift(shift);
  WalkRows(pixels, walk, kBarRows, walk.height - kBarRows - 1, [=](uint32_t x, uint32_t y) {
    const int32_t sum = WrapAdd(IntPow(Coordinate(originX, x), 2), IntPow(Coordinate(originY, y), 2));
    if (rule.left) return ShlOrZero(static_cast<uint32_t>(sum), rule.count);
    return static_cast<uint32_t>(WrapAdd(offset, ShrArith(sum, rule.count)));
  });
  return 0;
}
