// Surface primitives: colour packing per display format, per-pixel clipping with 16-bit coordinates,
// and the order in which a Bresenham line visits its pixels.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "gfx/surface.h"
#include "platform/gapi.h"

namespace {

// A portrait 240 x 320 layout over a local buffer, so that these tests need no device.
struct LocalScreen {
  // The surface points into this vector, so a copied LocalScreen would still draw into the words
  // of the one it was copied from.
  std::vector<uint16_t> words = std::vector<uint16_t>(240 * 320, 0);
  Surface surface{};
  explicit LocalScreen(uint32_t flags = kfDirect565) {
    // DisplayInfo is global: constructing a LocalScreen replaces the layout for all drawing that
    // follows, and nothing puts the old one back. A row is 480 bytes, which is 240 words.
    DisplayInfo = {240, 320, 2, 480, 16, flags};
    // A nonzero colour that MakeColor has not produced: Lit can see it, and a test can tell
    // whether the colour was left alone.
    surface.color = 0xABCD;
    surface.pixels = words.data();
  }
  // Finds pixels by their nonzero value and lists them row by row, so it tells where something was
  // drawn but not in which order, and misses pixels drawn with colour 0.
  std::vector<std::pair<int, int>> Lit() const {
    std::vector<std::pair<int, int>> lit;
    for (int y = 0; y < 320; ++y)
      for (int x = 0; x < 240; ++x)
        if (words[y * 240 + x] != 0) lit.emplace_back(x, y);
    return lit;
  }
};

TEST(MakeColor, PacksWithoutCuttingComponentsToTheirFields) {
  struct Case { uint32_t flags; uint16_t r, g, b; uint16_t expected; };
  // The expected values equal the components shifted into place, joined with OR and cut to 16
  // bits. In 5-6-5, red 230 shifted by 11 is 0x73000, which leaves 0x3000. Green 200 shifted by 5
  // is 0x1900, whose top bit spills into red: 0xF800 | 0x1900 | 0xC8 gives 0xF9C8.
  const Case cases[] = {
      {kfDirect565, 255, 0, 0, 0xF800},   {kfDirect565, 255, 255, 255, 0xFFFF}, {kfDirect565, 0, 255, 255, 0x1FFF},
      {kfDirect565, 255, 255, 0, 0xFFE0}, {kfDirect565, 255, 200, 200, 0xF9C8}, {kfDirect565, 230, 0, 0, 0x3000},
      {kfDirect565, 31, 63, 31, 0xFFFF},  {kfDirect555, 255, 0, 0, 0xFC00},     {kfDirect555, 230, 0, 0, 0x9800},
      {kfDirect565 | kfDirect555, 255, 0, 0, 0xF800},  // 5-6-5 wins when both bits are set
  };
  for (const Case& c : cases) {
    LocalScreen screen(c.flags);
    MakeColor(&screen.surface, c.r, c.g, c.b);
    EXPECT_EQ(screen.surface.color, c.expected) << c.r << "," << c.g << "," << c.b << " flags " << c.flags;
  }
}

TEST(MakeColor, KeepsTheColourOnAnUnknownFormat) {
  LocalScreen screen(0);
  MakeColor(&screen.surface, 255, 255, 255);
  EXPECT_EQ(screen.surface.color, 0xABCD);
  // Starts from 0x1234 so that the 0 expected below can only come from InitSurface, as MakeColor
  // changes nothing when no format flag is set.
  Surface fresh{0x1234, nullptr};
  InitSurface(&fresh);
  EXPECT_EQ(fresh.color, 0);  // an initialised Surface on such a display draws with 0
  EXPECT_EQ(fresh.pixels, nullptr);
}

TEST(InitSurface, GivesRedAndReturnsTheSameSurface) {
  LocalScreen screen;
  EXPECT_EQ(InitSurface(&screen.surface), &screen.surface);
  EXPECT_EQ(screen.surface.color, 0xF800);
}

TEST(PutPixel, ClipsSixteenBitCoordinatesToTheScreen) {
  struct Case { int x, y; bool drawn; int atX, atY; };
  // The cast to uint16_t comes before the clipping: -1 becomes 65535 and is off the screen, but
  // 65541 becomes 5 and 65536 + 7 becomes 7, so those two are drawn.
  const Case cases[] = {
      {239, 319, true, 239, 319}, {240, 0, false, 0, 0}, {0, 320, false, 0, 0},
      {-1, 0, false, 0, 0},       {65541, 0, true, 5, 0}, {0, 65536 + 7, true, 0, 7},
  };
  for (const Case& c : cases) {
    LocalScreen screen;
    PutPixel(&screen.surface, static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y));
    const auto lit = screen.Lit();
    if (c.drawn) {
      ASSERT_EQ(lit.size(), 1u) << c.x << "," << c.y;
      EXPECT_EQ(lit[0], std::make_pair(c.atX, c.atY));
      EXPECT_EQ(screen.words[c.atY * 240 + c.atX], 0xABCD);
    } else {
      EXPECT_TRUE(lit.empty()) << c.x << "," << c.y;
    }
  }
}

TEST(PutPixel, WritesNothingWithoutAFrameBuffer) {
  LocalScreen screen;
  // The layout stays valid and every point asked for lies on the screen, so only the null pointer
  // can stop the writes.
  screen.surface.pixels = nullptr;
  PutPixel(&screen.surface, 1, 1);
  DrawLine(&screen.surface, 0, 0, 100, 100);
  EXPECT_TRUE(screen.Lit().empty());
}

// Collects the points straight from WalkLine, before any clipping, so negative and very large
// coordinates remain visible to the tests.
std::vector<std::pair<int64_t, int64_t>> LinePoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  std::vector<std::pair<int64_t, int64_t>> points;
  WalkLine(x1, y1, x2, y2, [&](int64_t x, int64_t y) { points.emplace_back(x, y); });
  return points;
}

TEST(DrawLine, VisitsPixelsInBresenhamOrder) {
  using P = std::vector<std::pair<int64_t, int64_t>>;
  struct Case { int32_t x1, y1, x2, y2; P expected; };
  // The walk runs upward along the longer axis, whichever end is given first. For (0,0) to (5,2),
  // d starts at 2 * 2 - 5 = -1; a step with d below 0 keeps y and adds 4, any other raises y and
  // adds 4 - 10 = -6. So d runs -1, 3, -3, 1, -5 and y runs 0, 0, 1, 1, 2, 2.
  const Case cases[] = {
      {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {5, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},  // same pixels, same order
      {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
      {7, 9, 7, 9, {{7, 9}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {3, 0, 0, 3, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},                   // 45 degrees, falling minor
      {0, 0, 0, -3, {{0, -3}, {0, -2}, {0, -1}, {0, 0}}},               // steep, run from the smaller y
      {0, 3, 4, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 1}, {4, 0}}},           // d = 0 at x 2 moves the minor coordinate
  };
  for (const Case& c : cases)
    EXPECT_EQ(LinePoints(c.x1, c.y1, c.x2, c.y2), c.expected) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
}

TEST(DrawLine, CoordinatesAtTheLimitsOfThirtyTwoBits) {
  using P = std::vector<std::pair<int64_t, int64_t>>;
  const int64_t max = INT32_MAX, min = INT32_MIN;
  // The ends are swapped to start at the smaller x. With dx 2 and dy 1, d starts at 0, so y moves
  // on the first step and then stays. A 32-bit x could not step past INT32_MAX without overflow,
  // hence the 64-bit points.
  EXPECT_EQ(LinePoints(INT32_MAX, INT32_MIN, INT32_MAX - 2, INT32_MIN + 1), (P{{max - 2, min + 1}, {max - 1, min}, {max, min}}));
}

TEST(DrawLine, DrawsOnlyTheOnScreenPart) {
  LocalScreen screen;
  // The line has seven points, x -3 to 3; the three left of 0 are dropped one by one without
  // shifting the others.
  DrawLine(&screen.surface, -3, 5, 3, 5);
  const std::vector<std::pair<int, int>> expected = {{0, 5}, {1, 5}, {2, 5}, {3, 5}};
  EXPECT_EQ(screen.Lit(), expected);
}

}  // namespace
