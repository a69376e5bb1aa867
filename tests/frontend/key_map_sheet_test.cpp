// The F1 key map's sheet, drawn with the device's own font: as wide as the handheld's screen, every
// text inside it, long actions wrapped onto a line of their own.
#include <gtest/gtest.h>

#include "frontend/key_map.h"
#include "frontend/sdl/key_map_sheet.h"
#include "handheld/device.h"
#include "handheld/files.h"

namespace {

// The rows that hold any ink, and the rightmost inked column.
struct Ink {
  int rows = 0, rightmost = -1;
};
Ink InkOf(const frontend::KeyMapSheet& sheet) {
  Ink ink;
  for (int y = 0; y < sheet.height; ++y) {
    bool any = false;
    for (int x = 0; x < sheet.width; ++x) {
      if ((sheet.pixels[static_cast<size_t>(y) * sheet.width + x] >> 24) == 0) continue;
      any = true;
      ink.rightmost = std::max(ink.rightmost, x);
    }
    ink.rows += any ? 1 : 0;
  }
  return ink;
}

TEST(KeyMapSheet, ScreenWideAndLongActionsWrap) {
  ASSERT_TRUE(handheld::SetDeviceRoot(QUORVANE_SOURCE_DIR "/device", nullptr));
  const frontend::KeyMapSheet shortMap = frontend::DrawKeyMapSheet({{"F1", "show this key map"}});
  const frontend::KeyMapSheet longMap =
      frontend::DrawKeyMapSheet({{"F1", "show this key map"}, {"F12", "save a screenshot (quorvane-NNNN.png)"}});
  for (const frontend::KeyMapSheet* sheet : {&shortMap, &longMap}) {
    EXPECT_EQ(sheet->width, handheld::kScreenWidth);
    ASSERT_EQ(sheet->pixels.size(), static_cast<size_t>(sheet->width) * sheet->height);
    const Ink ink = InkOf(*sheet);
    EXPECT_GT(ink.rows, 0);
    EXPECT_LT(ink.rightmost, handheld::kScreenWidth - 4);  // nothing runs into the right margin
  }
  // The second entry takes two lines: its action does not fit beside the keys on one.
  EXPECT_EQ(longMap.height - shortMap.height, 2 * 13);
}

// The whole key map, the pad's rows too, fits on the screen it is laid over.
TEST(KeyMapSheet, TheWholeMapFitsTheScreen) {
  ASSERT_TRUE(handheld::SetDeviceRoot(QUORVANE_SOURCE_DIR "/device", nullptr));
  const frontend::KeyMapSheet sheet = frontend::DrawKeyMapSheet(frontend::KeyMapLines());
  EXPECT_LE(sheet.height, handheld::kScreenHeight);
}

}  // namespace
