// The triangle rasterizer: exact pixel sets, texel addressing, shade, and the bound of the image.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine3d/canvas.h"
#include "fixtures.h"

namespace {

using namespace e3dtest;

// Draws textured triangles into a 16-bit image filled with a marker value and checks which pixels
// changed and to what. The texture's texels hold their own index, so with shade 0 a pixel tells
// which texel was read: row * 256 + column. The row length is the global renderPitch, not part of
// the canvas, so it has to be set before a draw and stay the same while the image is read. The
// last tests feed extreme corners and cover clearing and presenting a canvas.
constexpr uint16_t kUntouched = 0xBEEF;
constexpr Fixed P = 1024;  // one pixel

// Building an Image also sets the global renderPitch, so the image built last decides the pitch
// for all of them. The canvas points into this object's own pixels; a copy would still draw into
// the original.
struct Image {
  std::vector<uint16_t> pixels = std::vector<uint16_t>(kCanvasPixels, kUntouched);
  Canvas canvas{};
  explicit Image(int32_t pitch) {
    renderPitch = pitch;
    canvas.backBuffer = pixels.data();
  }
  uint16_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * renderPitch + x]; }
  // The written pixels as "row:first-last" runs, rows in order ("2:2 3:2-3").
  std::string Runs() const {
    std::string out;
    // Divides by the pitch, so this must not be called while renderPitch is 0.
    const int rows = kCanvasPixels / renderPitch;
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < renderPitch; ++x) {
        // A drawn pixel that happens to equal the marker counts as not written.
        if (At(x, y) == kUntouched) continue;
        int end = x;
        while (end + 1 < renderPitch && At(end + 1, y) != kUntouched) ++end;
        if (!out.empty()) out += ' ';
        out += std::to_string(y) + ":" + std::to_string(x) + (end > x ? "-" + std::to_string(end) : "");
        x = end;
      }
    }
    return out;
  }
};

// Returns the runs of the drawn triangle and, if keep is given, leaves the pixels there for
// reading. The local image is built even then and sets the pitch to 320, so a kept image must use
// 320 too; tests of other pitches call the rasterizer directly.
std::string Draw(ScreenCorner a, ScreenCorner b, ScreenCorner c, uint16_t shade = 0, Image* keep = nullptr) {
  IndexTexture texture;
  ScreenFace face(a, b, c, &texture.texture);
  Image local(320);
  Image& image = keep != nullptr ? *keep : local;
  DrawTexturedTriangle(&image.canvas, &face.face, shade);
  return image.Runs();
}

// In the flat bottom case the slanted edge moves right one pixel a row from x = 2 at y = 1. Row 3
// meets it at 4 and writes columns 2-3, so the pixel on the right edge is left out, and so is row
// 5, where the triangle ends. Corners within one pixel row draw nothing, even if their y differ.
TEST(Rasterizer, PixelSetsOfSmallTriangles) {
  struct Case { const char* name; ScreenCorner a, b, c; const char* runs; };
  const Case cases[] = {
      {"middle corner right", {2 * P, 1 * P, 0, 0}, {6 * P, 5 * P, 4 * P, 4 * P}, {2 * P, 9 * P, 0, 8 * P}, "2:2 3:2-3 4:2-4 5:2-4 6:2-3 7:2"},
      {"flat bottom", {2 * P, 1 * P, 0, 0}, {2 * P, 5 * P, 0, 0}, {6 * P, 5 * P, 0, 0}, "2:2 3:2-3 4:2-4"},
      {"one y", {2 * P, 3 * P, 0, 0}, {9 * P, 3 * P, 0, 0}, {5 * P, 3 * P, 0, 0}, ""},
      {"one pixel row", {2 * P, 10 * P + 256, 0, 0}, {9 * P, 10 * P + 512, 0, 0}, {5 * P, 10 * P + 768, 0, 0}, ""},
      {"flat top, vertical long edge on the left", {2 * P, 1 * P, 0, 0}, {6 * P, 1 * P, 0, 0}, {2 * P, 5 * P, 0, 0}, ""},
      {"flat top", {2 * P, 1 * P, 0, 0}, {6 * P, 1 * P, 4 * P, 0}, {3 * P, 5 * P, 0, 4 * P}, "1:2-4 2:2-3 3:2 4:2"},
  };
  for (const Case& k : cases) EXPECT_EQ(Draw(k.a, k.b, k.c), k.runs) << k.name;
}

TEST(Rasterizer, TexelsReadAlongTheSpans) {
  Image image(320);
  Draw({2 * P, 1 * P, 0, 0}, {6 * P, 5 * P, 4 * P, 4 * P}, {2 * P, 9 * P, 0, 8 * P}, 0, &image);
  // Row 4 is three rows below the top corner and v grows by 8 over 8 rows, so v is 3 here; u grows
  // by one per pixel along the row.
  EXPECT_EQ(image.At(2, 4), 3 * 256 + 0);
  EXPECT_EQ(image.At(3, 4), 3 * 256 + 1);
  EXPECT_EQ(image.At(4, 4), 3 * 256 + 2);

  Image flatTop(320);
  Draw({2 * P, 1 * P, 0, 0}, {6 * P, 1 * P, 4 * P, 0}, {3 * P, 5 * P, 0, 4 * P}, 0, &flatTop);
  EXPECT_EQ(flatTop.At(2, 1), 4 * 256 + 0);
  EXPECT_EQ(flatTop.At(3, 1), 8 * 256 + 0);
  EXPECT_EQ(flatTop.At(4, 1), 12 * 256 + 0);
}

TEST(Rasterizer, TexelsWrapAt256AndTheShadeIsA16BitSum) {
  Image image(320);
  // Column 300 wraps to 300 - 256 = 44 and does not carry into the texel row: pixel (2, 2) has v =
  // 1 and reads 256 + 44 = 300, not 256 + 300.
  const Fixed shift = 300 * P;
  Draw({2 * P, 1 * P, shift, 0}, {6 * P, 5 * P, 4 * P + shift, 4 * P}, {2 * P, 9 * P, shift, 8 * P}, 0x8410, &image);
  EXPECT_EQ(image.Runs(), "2:2 3:2-3 4:2-4 5:2-4 6:2-3 7:2");
  EXPECT_EQ(image.At(2, 2), 0x853C);  // texel 300 (row 1, column 44) + 0x8410
  EXPECT_EQ(image.At(2, 4), static_cast<uint16_t>(3 * 256 + 44 + 0x8410));
  EXPECT_EQ(image.At(4, 4), static_cast<uint16_t>(3 * 256 + 46 + 0x8410));
  // A sum past 16 bits keeps its low 16 bits: texel 768 (0x300) + 0xFF00 = 0x10200.
  Image carry(320);
  Draw({2 * P, 1 * P, 0, 0}, {6 * P, 5 * P, 4 * P, 4 * P}, {2 * P, 9 * P, 0, 8 * P}, 0xFF00, &carry);
  EXPECT_EQ(carry.At(2, 4), 0x0200);
}

// With three different y there is only one way to sort the corners from top to bottom, so all six
// orders must give the same image, texels included.
TEST(Rasterizer, CornerOrderDoesNotMatterWhenAllYDiffer) {
  const ScreenCorner c[3] = {{2 * P + 100, 1 * P + 7, 0, 0}, {9 * P, 5 * P + 900, 8 * P, 3 * P}, {3 * P, 12 * P + 3, 2 * P, 11 * P}};
  Image reference(320);
  Draw(c[0], c[1], c[2], 0, &reference);
  const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (const auto& o : orders) {
    Image image(320);
    Draw(c[o[0]], c[o[1]], c[o[2]], 0, &image);
    EXPECT_EQ(image.pixels, reference.pixels) << o[0] << o[1] << o[2];
  }
}

// Whole-pixel moves keep every slope and fraction, so a triangle cut by the image's edges must write
// exactly the pixels of the same triangle moved fully inside, moved back.
TEST(Rasterizer, BoundSkipsPixelsButStepsAsIfDrawn) {
  const ScreenCorner corners[3] = {{-40 * P + 300, -30 * P + 500, 7 * P, 2 * P}, {70 * P + 11, 20 * P, 90 * P, 40 * P}, {-10 * P, 60 * P + 999, 20 * P, 130 * P}};
  const int dx = 100, dy = 100;
  Image cut(320), whole(320);
  Draw(corners[0], corners[1], corners[2], 0, &cut);
  Draw({corners[0].x + dx * P, corners[0].y + dy * P, corners[0].u, corners[0].v},
       {corners[1].x + dx * P, corners[1].y + dy * P, corners[1].u, corners[1].v},
       {corners[2].x + dx * P, corners[2].y + dy * P, corners[2].u, corners[2].v}, 0, &whole);
  int written = 0;
  for (int y = 0; y + dy < 240; ++y) {
    for (int x = 0; x + dx < 320; ++x) {
      EXPECT_EQ(cut.At(x, y), whole.At(x + dx, y + dy)) << x << "," << y;
      written += cut.At(x, y) != kUntouched;
    }
  }
  // Two empty images would also match, so this makes sure that a good part of the triangle was
  // visible.
  EXPECT_GT(written, 500);
  // Nothing spills from the right edge into the next row, nor below the last row.
  Image right(320);
  // The triangle starts at x = 300, so a pixel written past column 319 would land at the left of
  // the next row, in the columns checked below.
  Draw({300 * P, 200 * P, 0, 0}, {400 * P, 230 * P, 0, 0}, {310 * P, 300 * P, 0, 0}, 0, &right);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 290; ++x) ASSERT_EQ(right.At(x, y), kUntouched) << x << "," << y;
}

TEST(Rasterizer, PitchDecidesTheBound) {
  const ScreenCorner a{0, 0, 0, 0}, b{50 * P, 10 * P, 0, 0}, c{0, 30 * P, 0, 0};
  for (int32_t pitch : {0, -240}) {
    IndexTexture texture;
    ScreenFace face(a, b, c, &texture.texture);
    Image image(pitch);
    DrawTexturedTriangle(&image.canvas, &face.face, 0);
    for (uint16_t p : image.pixels) ASSERT_EQ(p, kUntouched) << pitch;
  }
  // A pitch of one pixel: only column 0 of each row, 76,800 rows.
  IndexTexture texture;
  ScreenFace face(a, b, c, &texture.texture);
  Image narrow(1);
  DrawTexturedTriangle(&narrow.canvas, &face.face, 0);
  EXPECT_NE(narrow.pixels[1], kUntouched);
  // The triangle ends at y = 30, and with one pixel per row index 40 is row 40, below it.
  EXPECT_EQ(narrow.pixels[40], kUntouched);
}

TEST(Rasterizer, MissingTextureOrImageDrawsNothing) {
  Image image(320);
  ScreenFace face({2 * P, 1 * P, 0, 0}, {6 * P, 5 * P, 0, 0}, {2 * P, 9 * P, 0, 0}, nullptr);
  DrawTexturedTriangle(&image.canvas, &face.face, 0);
  Texture empty{256, 256, nullptr};
  face.face.texture = &empty;
  DrawTexturedTriangle(&image.canvas, &face.face, 0);
  EXPECT_EQ(image.Runs(), "");
  IndexTexture texture;
  face.face.texture = &texture.texture;
  Canvas none{};
  DrawTexturedTriangle(&none, &face.face, 0);  // no back buffer
}

// Far-off and extreme corners make the 32-bit arithmetic wrap; every write must stay in the image and
// no operation may overflow (the sanitizer preset runs this).
TEST(Rasterizer, ExtremeCornersStayInsideTheImage) {
  // The fixed seed repeats the same numbers on every run, but the compiler may choose which of the
  // three corner arguments below is evaluated first, so another build can get the corners in
  // another order.
  std::mt19937 random(7);
  const Fixed extremes[] = {INT32_MIN, INT32_MAX, -1, 0, 1, 1023, 1024, -2048 * P, 2048 * P, 163840, 122880};
  auto pick = [&]() -> Fixed {
    switch (random() % 3) {
      case 0: return extremes[random() % (sizeof extremes / sizeof extremes[0])];
      case 1: return static_cast<Fixed>(random());
      default: return static_cast<Fixed>(random() % (400 * P)) - 40 * P;
    }
  };
  IndexTexture texture;
  for (int i = 0; i < 300; ++i) {
    ScreenFace face({pick(), pick(), pick(), pick()}, {pick(), pick(), pick(), pick()}, {pick(), pick(), pick(), pick()}, &texture.texture);
    const int32_t pitch = (i % 5 == 0) ? 1 : 240 + (i % 3) * 80;
    // Nothing is asserted in this loop. A buffer of exactly the image's size, new for each
    // triangle, lets a memory checker see a write past either end.
    std::vector<uint16_t> pixels(kCanvasPixels, kUntouched);
    Canvas canvas{};
    canvas.backBuffer = pixels.data();
    renderPitch = pitch;
    DrawTexturedTriangle(&canvas, &face.face, static_cast<uint16_t>(random()));
  }
}

TEST(CanvasBlocks, ClearThenPresentGives0x6464) {
  std::vector<uint16_t> image(kCanvasPixels, 0), screen(kCanvasPixels, 0);
  Canvas canvas{};
  ASSERT_EQ(CreateCanvas(&canvas), &canvas);
  EXPECT_EQ(canvas.backBuffer, nullptr);
  // 326656 is 319 * 1024, the last column, while the maximum starts at 0, so a fresh row is an
  // empty span.
  EXPECT_EQ(canvas.rowMinX[0], 326656);
  EXPECT_EQ(canvas.rowMaxX[239], 0);
  ClearCanvas(&canvas);  // no back buffer yet: nothing happens
  canvas.backBuffer = image.data();
  ClearCanvas(&canvas);
  PresentCanvas(&canvas, screen.data());
  for (uint16_t p : screen) ASSERT_EQ(p, 0x6464);
  std::vector<uint16_t> part(10, 0);
  PresentCanvasPart(&canvas, part.data(), 10);
  EXPECT_EQ(part[9], 0x6464);
  // The depth buffer comes from CreateCanvas and is the caller's to free; the back buffer belongs
  // to the vector.
  std::free(canvas.depthBuffer);
}

}  // namespace
