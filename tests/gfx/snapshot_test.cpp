// The screen snapshot: the first call of a run saves without changing the screen, every later call
// brings back exactly that first screen, on every display layout; and CopyRect's rectangle mapping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/snapshot.h"
#include "gfx/surface.h"
#include "handheld/device.h"
#include "handheld/test_hooks.h"
#include "handheld/display.h"
#include "platform/gapi.h"
#include "support/fresh_device.h"

namespace {

// Paints every pixel through a Surface with a value made from (x, y) and a seed.
void Paint(uint16_t seed) {
  Surface surface{};
  InitSurface(&surface);
  LockSurface(&surface);
  for (uint16_t y = 0; y < DisplayInfo.height; ++y)
    for (uint16_t x = 0; x < DisplayInfo.width; ++x) {
      surface.color = static_cast<uint16_t>((x * 7 + y * 131 + seed * 977) & 0x7BEF);
      PutPixel(&surface, x, y);
    }
  UnlockSurface(&surface);
}

class SnapshotTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override { MakeFreshDevice(GetParam()); }
};

TEST_P(SnapshotTest, FirstCallSavesLaterCallsRestoreThatFirstScreen) {
  Paint(1);
  const handheld::Screen first = handheld::ScreenForTests();
  SaveOrRestoreScreen();
  EXPECT_EQ(handheld::ScreenForTests(), first) << "saving must not change the screen";
  Paint(2);
  ASSERT_NE(handheld::ScreenForTests(), first);
  SaveOrRestoreScreen();
  EXPECT_EQ(handheld::ScreenForTests(), first);
  Paint(3);
  SaveOrRestoreScreen();  // never refreshed: still the first screen
  EXPECT_EQ(handheld::ScreenForTests(), first);
}

TEST_P(SnapshotTest, ACallWithoutAFrameBufferChangesNothing) {
  Paint(1);
  handheld::SetBeginDrawFailsForTests(true);
  SaveOrRestoreScreen();
  handheld::SetBeginDrawFailsForTests(false);
  Paint(2);
  const handheld::Screen saved = handheld::ScreenForTests();
  SaveOrRestoreScreen();  // the first call that reached the screen takes the copy
  Paint(3);
  SaveOrRestoreScreen();
  EXPECT_EQ(handheld::ScreenForTests(), saved);
}

std::vector<std::string> ProfileNames() {
  std::vector<std::string> names;
  for (const handheld::DisplayProfile& profile : handheld::DisplayProfiles()) names.push_back(profile.name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Profiles, SnapshotTest, ::testing::ValuesIn(ProfileNames()));

TEST(CopyRect, CopiesTheInclusiveRectangleToItsNewPlace) {
  DisplayInfo = {8, 6, 2, 16, 16, kfDirect565};  // 8 x 6 pixels, rows of 8 words
  std::vector<uint16_t> source(48), destination(48, 0);
  for (int i = 0; i < 48; ++i) source[i] = static_cast<uint16_t>(100 + i);
  CopyRect(destination.data(), source.data(), 4, 2, 1, 3, 2, 4);
  std::vector<uint16_t> expected(48, 0);
  for (int y = 3; y <= 4; ++y)
    for (int x = 1; x <= 2; ++x) expected[(2 + (y - 3)) * 8 + (4 + x)] = source[y * 8 + x];
  EXPECT_EQ(destination, expected);

  std::vector<uint16_t> untouched(48, 0);
  CopyRect(untouched.data(), source.data(), 0, 0, 2, 0, 1, 5);  // x0 > x1
  CopyRect(untouched.data(), source.data(), 0, 0, 0, 3, 7, 2);  // y0 > y1
  EXPECT_EQ(untouched, std::vector<uint16_t>(48, 0));
}

}  // namespace
