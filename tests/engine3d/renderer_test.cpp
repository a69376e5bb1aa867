// Culling, depth keys, shades, the radix sort and the painter's order of DrawMesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "engine3d/canvas.h"
#include "engine3d/renderer.h"
#include "fixtures.h"

namespace {

using namespace e3dtest;

// Checks each step DrawMesh depends on and then the picture it makes. Faces turned away or not in
// front of the eye are dropped, and the rest get a key with the face index above a 16-bit depth
// value. The keys are sorted by depth and the faces drawn in that order, so nearer ones cover
// farther ones. The meshes use black texels, so a pixel's colour is its face's shade and tells
// which face was drawn last.
constexpr Fixed P = 1024;

// A face is front-facing when (b - a) x (c - a) is below 0 on the screen, where y points down; a
// zero area is not. Coordinates lose 4 bits first, so 15 counts as 0 and 16 as 1.
TEST(Renderer, FrontFacingByWinding) {
  struct Case { Fixed a[2], b[2], c[2]; bool front; };
  const Case cases[] = {
      {{1 * P, 0}, {0, 0}, {0, 1 * P}, true},
      {{0, 0}, {1 * P, 0}, {0, 1 * P}, false},
      {{1 * P, 0}, {0, 1 * P}, {0, 0}, false},
      {{0, 1 * P}, {0, 0}, {1 * P, 0}, false},
      {{1 * P, 1 * P}, {2 * P, 2 * P}, {3 * P, 3 * P}, false},
      {{0, 0}, {15, 0}, {0, 15}, false},   // the 4 lowest bits are ignored
      {{15, 0}, {0, 0}, {0, 15}, false},
      {{16, 0}, {0, 0}, {0, 16}, true},
  };
  for (const Case& k : cases) {
    ScreenFace f({k.a[0], k.a[1], 0, 0}, {k.b[0], k.b[1], 0, 0}, {k.c[0], k.c[1], 0, 0}, nullptr);
    EXPECT_EQ(IsFrontFacing(&f.face), k.front) << k.a[0] << "," << k.b[0] << "," << k.c[0];
  }
}

// The values fit 67108863 / z, cut to a whole number and capped at 65535 to stay within 16 bits:
// 67108863 / 1126400 = 59.6 gives 59. Nearer faces get larger values.
TEST(Renderer, DepthValues) {
  struct Case { Fixed z; int32_t depth; };
  const Case cases[] = {{1126400, 59}, {1075200, 62}, {1177600, 56}, {2048, 32767}, {1048576, 63},
                        {1024, 65535}, {1023, 65535}, {1, 65535}, {0, kNoDepth}, {-5, kNoDepth},
                        {INT32_MIN, kNoDepth}, {INT32_MAX, 0}};
  for (const Case& k : cases) EXPECT_EQ(DepthValue(k.z), k.depth) << k.z;
}

// The shade is (normalX >> 7) + 8 times 0x0841, one grey step in 5-6-5 colour. The shift rounds
// down, so 127 gives step 8 but -1 gives step 7 (0x39C7).
TEST(Renderer, ShadesAreGreySteps) {
  struct Case { Fixed normalX; uint16_t shade; };
  const Case cases[] = {{1024, 0x8410}, {1023, 0x7BCF}, {128, 0x4A49}, {127, 0x4208}, {0, 0x4208},
                        {-1, 0x39C7}, {-128, 0x39C7}, {-129, 0x3186}, {-1024, 0}};
  for (const Case& k : cases) EXPECT_EQ(FaceShade(k.normalX), k.shade) << k.normalX;
}

// A depth above 0xFFFF would spill into the index.
uint32_t Key(uint32_t index, uint32_t depth) { return index << 16 | depth; }

TEST(Renderer, SortKeysIsStableOnTheLow16Bits) {
  uint32_t keys[3] = {Key(1, 5), Key(0, 5), Key(2, 1)};
  SortKeys(keys, 3);
  EXPECT_EQ(keys[0], Key(2, 1));
  EXPECT_EQ(keys[1], Key(1, 5));
  EXPECT_EQ(keys[2], Key(0, 5));

  std::mt19937 random(3);
  std::vector<uint32_t> many(5000);
  // About one key in seven gets depth 59, so there are many ties to show whether the sort is
  // stable.
  for (uint32_t& k : many) k = random() % 7 == 0 ? (random() & 0xFFFF0000u) | 59u : static_cast<uint32_t>(random());
  std::vector<uint32_t> expected = many;
  std::stable_sort(expected.begin(), expected.end(), [](uint32_t a, uint32_t b) { return (a & 0xFFFF) < (b & 0xFFFF); });
  SortKeys(many.data(), static_cast<int32_t>(many.size()));
  EXPECT_EQ(many, expected);
  SortKeys(nullptr, 0);
}

// A mesh of faces placed straight on the screen; texel 0 everywhere, so a pixel shows the shade.
struct ScreenMesh {
  Texture texture{256, 256, nullptr};
  std::vector<uint16_t> texels = std::vector<uint16_t>(65536, 0);
  // Held by pointer so that a face keeps its address when this vector grows; the faces list points
  // into these objects.
  std::vector<std::unique_ptr<ScreenFace>> owned;
  std::vector<Face*> faces;
  Mesh mesh{};
  ScreenMesh() { texture.texels = texels.data(); }
  // A front-facing triangle with its top-left corner at (x, y) pixels, first corner at depth z.
  void Add(int x, int y, Fixed z, Fixed normalX, bool front = true) {
    ScreenCorner a{(x + 8) * P, y * P, 0, 0}, b{x * P, y * P, 0, 0}, c{x * P, (y + 8) * P, 0, 0};
    owned.push_back(front ? std::make_unique<ScreenFace>(a, b, c, &texture) : std::make_unique<ScreenFace>(b, a, c, &texture));
    owned.back()->vertices[0].cameraZ = owned.back()->vertices[1].cameraZ = owned.back()->vertices[2].cameraZ = z;
    owned.back()->face.normalX = normalX;
    faces.push_back(&owned.back()->face);
    // push_back may have moved the list, so the mesh's pointer is renewed with each face.
    mesh.faces = faces.data();
    mesh.faceCount = static_cast<int32_t>(faces.size());
  }
};

struct Screen {
  std::vector<uint16_t> pixels = std::vector<uint16_t>(kCanvasPixels, 0x6464);
  Canvas canvas{};
  Screen() {
    renderPitch = 320;
    canvas.backBuffer = pixels.data();
  }
  uint16_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * 320 + x]; }
};

// Keys are drawn in rising depth value. 1126400 and 1120000 both give 59, so face 1 covers face 0
// by index alone. Pixel (12, 13) lies in both triangles, (10, 10) only in face 0.
TEST(Renderer, PaintersOrderFarToNearTiesByIndex) {
  struct Case { const char* name; Fixed z0, z1; uint16_t onTop; };
  const Case cases[] = {
      {"same depth value: index order", 1126400, 1120000, 0},  // both 59: face 1 drawn last
      {"face 0 nearer", 1075200, 1126400, 0x8410},
      {"face 1 nearer", 1177600, 1126400, 0},
  };
  for (const Case& k : cases) {
    ScreenMesh m;
    m.Add(10, 10, k.z0, 1024);   // shade 0x8410
    m.Add(12, 11, k.z1, -1024);  // shade 0
    Screen s;
    DrawMesh(&m.mesh, &s.canvas);
    EXPECT_EQ(s.At(12, 13), k.onTop) << k.name;
    EXPECT_EQ(s.At(10, 10), 0x8410) << k.name;
  }
}

TEST(Renderer, BackFacesAndFacesAtTheEyeAreNotDrawn) {
  ScreenMesh m;
  // Normal 0 gives shade 0x4208, which differs from the background, so a face drawn by mistake
  // would show.
  m.Add(10, 10, 1126400, 0, false);
  m.Add(30, 10, 0, 0);
  m.Add(50, 10, -1126400, 0);
  Screen s;
  DrawMesh(&m.mesh, &s.canvas);
  for (uint16_t p : s.pixels) ASSERT_EQ(p, 0x6464);
  Mesh empty{};
  DrawMesh(&empty, &s.canvas);
}

TEST(Renderer, AtMost13000FrontFacesTheFirstInIndexOrder) {
  ScreenMesh m;
  // Faces past the capacity go to x = 100, where drawing even one would leave shade 0.
  for (int j = 0; j < 14000; ++j) m.Add(j < kKeyCapacity ? 10 : 100, 10, 1126400, j < kKeyCapacity ? 1024 : -1024);
  Screen s;
  DrawMesh(&m.mesh, &s.canvas);
  EXPECT_EQ(s.At(10, 10), 0x8410);
  EXPECT_EQ(s.At(100, 10), 0x6464);
}

}  // namespace
