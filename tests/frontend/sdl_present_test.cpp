// The display-free parts of the desktop window: the viewport and the mapping of clicks back to screen
// pixels, and the 32-bit widening (which must agree with the PNG screenshots pixel for pixel).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "frontend/png_writer.h"
#include "frontend/sdl/present.h"

namespace {

TEST(SdlViewport, WholeScaleCentredWithBarsAndClicksMapBack) {
  struct Case {
    int outW, outH;
    int x, y, w, h, scale;
  };
  const Case cases[] = {
      {240, 320, 0, 0, 240, 320, 1},     // exactly the screen
      {480, 640, 0, 0, 480, 640, 2},     // the default window
      {600, 700, 60, 30, 480, 640, 2},   // bars on all sides, never a fractional scale
      {1920, 1080, 600, 60, 720, 960, 3},  // desktop full screen
      {479, 639, 119, 159, 240, 320, 1},  // one pixel short of scale 2 stays at 1
      {120, 320, 0, 80, 120, 160, 0},    // smaller than the screen: shrunk, proportions kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.outW) + "x" + std::to_string(c.outH));
    frontend::Viewport v = frontend::FitScreen(c.outW, c.outH);
    EXPECT_EQ(v.x, c.x);
    EXPECT_EQ(v.y, c.y);
    EXPECT_EQ(v.width, c.w);
    EXPECT_EQ(v.height, c.h);
    EXPECT_EQ(v.scale, c.scale);

    // Corners of the picture map to the screen's corners; one pixel outside maps to nothing.
    int sx = -1, sy = -1;
    ASSERT_TRUE(frontend::WindowToScreen(v, v.x, v.y, &sx, &sy));
    EXPECT_EQ(sx, 0);
    EXPECT_EQ(sy, 0);
    ASSERT_TRUE(frontend::WindowToScreen(v, v.x + v.width - 1, v.y + v.height - 1, &sx, &sy));
    EXPECT_EQ(sx, c.scale ? 239 : 238);  // shrunk by 2, the last output pixel covers screen pixels 238-239
    EXPECT_EQ(sy, c.scale ? 319 : 318);
    EXPECT_FALSE(frontend::WindowToScreen(v, v.x - 1, v.y, &sx, &sy));
    EXPECT_FALSE(frontend::WindowToScreen(v, v.x, v.y + v.height, &sx, &sy));
  }
  // Inside a scaled picture every block of scale x scale output pixels is one screen pixel.
  frontend::Viewport v = frontend::FitScreen(600, 700);
  int sx = 0, sy = 0;
  ASSERT_TRUE(frontend::WindowToScreen(v, 60 + 2 * 17 + 1, 30 + 2 * 301, &sx, &sy));
  EXPECT_EQ(sx, 17);
  EXPECT_EQ(sy, 301);
  EXPECT_FALSE(frontend::WindowToScreen(frontend::FitScreen(0, 0), 0, 0, &sx, &sy));
}

// --rotate: a landscape display shows the turned picture at the largest whole scale (320 x 240 at 1,
// 640 x 480 at 2); every window pixel maps back to the screen pixel the turned picture shows there,
// and the arrows turn so that up on the picture is up for the person.
TEST(SdlTurn, TheTurnedPictureFitsLandscapeScreensAndMapsBack) {
  using frontend::Turn;
  for (const Turn turn : {Turn::Right, Turn::Left}) {
    SCOPED_TRACE(static_cast<int>(turn));
    const frontend::Viewport small = frontend::FitScreen(320, 240, turn);
    EXPECT_EQ(small.scale, 1);
    EXPECT_EQ(small.width, 320);
    EXPECT_EQ(small.height, 240);
    const frontend::Viewport vga = frontend::FitScreen(640, 480, turn);
    EXPECT_EQ(vga.scale, 2);
    EXPECT_EQ(vga.x, 0);
    EXPECT_EQ(vga.y, 0);
    // Each screen pixel holds its own index; the picture shows it where a click maps back to it.
    std::vector<uint16_t> screen(handheld::kScreenPixels), picture(handheld::kScreenPixels);
    for (size_t i = 0; i < screen.size(); ++i) screen[i] = uint16_t(i);
    frontend::TurnScreen(screen.data(), picture.data(), turn);
    int wrong = 0;
    for (int v = 0; v < 240; ++v) {
      for (int u = 0; u < 320; ++u) {
        int sx = -1, sy = -1;
        if (!frontend::WindowToScreen(vga, 2 * u + 1, 2 * v + 1, &sx, &sy) ||
            picture[v * 320 + u] != uint16_t(sy * 240 + sx))
          ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
  // Turned right (clockwise), the screen's top is at the picture's right: the top left screen pixel
  // is at the picture's top right.
  std::vector<uint16_t> screen(handheld::kScreenPixels), picture(handheld::kScreenPixels);
  screen[0] = 1;
  frontend::TurnScreen(screen.data(), picture.data(), Turn::Right);
  EXPECT_EQ(picture[319], 1);
  frontend::TurnScreen(screen.data(), picture.data(), Turn::Left);
  EXPECT_EQ(picture[239 * 320], 1);

  using handheld::Key;
  struct Arrow {
    Turn turn;
    Key pressed, sent;
  };
  const Arrow arrows[] = {
      {Turn::None, Key::Up, Key::Up},     {Turn::Right, Key::Up, Key::Left},   {Turn::Right, Key::Down, Key::Right},
      {Turn::Right, Key::Left, Key::Down}, {Turn::Right, Key::Right, Key::Up}, {Turn::Left, Key::Up, Key::Right},
      {Turn::Left, Key::Down, Key::Left},  {Turn::Left, Key::Left, Key::Up},   {Turn::Left, Key::Right, Key::Down},
      {Turn::Right, Key::A, Key::A},       {Turn::Left, Key::Enter, Key::Enter},
  };
  for (const Arrow& a : arrows)
    EXPECT_EQ(frontend::TurnArrow(a.pressed, a.turn), a.sent) << int(a.turn) << " " << int(a.pressed);
}

TEST(SdlWiden, EveryPixelValueMatchesThePngWidening) {
  // A window at scale 1 must show exactly the pixels of an F12 screenshot.
  std::vector<uint16_t> all(65536);
  for (int i = 0; i < 65536; ++i) all[i] = uint16_t(i);
  std::vector<uint32_t> wide(all.size());
  frontend::WidenScreen(all.data(), wide.data(), wide.size());
  int wrong = 0;
  for (int i = 0; i < 65536; ++i) {
    frontend::Rgb8 png = frontend::WidenRgb565(uint16_t(i));
    uint32_t expected = 0xFF000000u | uint32_t(png.r) << 16 | uint32_t(png.g) << 8 | png.b;
    if (wide[i] != expected || frontend::Widen565(uint16_t(i)) != expected) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
