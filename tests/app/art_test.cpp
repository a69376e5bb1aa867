// The pixel art of icon 101 and bitmap 107: the sizes the window system and the About dialog expect,
// at most 16 colours, and no pixel that names a colour the palette lacks.
#include <gtest/gtest.h>

#include "app/art.h"

namespace {

struct ArtCase {
  const BitmapResource* bitmap;
  uint32_t id;
  int width, height;
};

TEST(PixelArt, SizesIdsAndPaletteIndexes) {
  const ArtCase cases[] = {{&kIcon101, 101, 32, 32}, {&kAboutBitmap107, 107, 48, 32}};
  for (const ArtCase& c : cases) {
    const BitmapResource& b = *c.bitmap;
    SCOPED_TRACE(c.id);
    EXPECT_EQ(b.id, c.id);
    EXPECT_EQ(b.width, c.width);
    EXPECT_EQ(b.height, c.height);
    ASSERT_NE(b.palette, nullptr);
    ASSERT_NE(b.indexes, nullptr);
    EXPECT_GE(b.paletteSize, 2u);
    EXPECT_LE(b.paletteSize, 16u);
    size_t used[16] = {};
    for (int i = 0; i < b.width * b.height; ++i) {
      ASSERT_LT(b.indexes[i], b.paletteSize) << "pixel " << i;
      ++used[b.indexes[i]];
    }
    // A palette entry no pixel uses is a sign of a legend that drifted from its grid.
    for (size_t p = 0; p < b.paletteSize; ++p) EXPECT_GT(used[p], 0u) << "palette entry " << p;
  }
}

}  // namespace
