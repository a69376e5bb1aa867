// The display profiles: what GAPI reports, where a pixel written through the pitches lands on the
// screen, the pixel formats, the null frame buffer hook and the frames handed to the front end.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "handheld/device.h"
#include "handheld/test_hooks.h"
#include "support/fresh_device.h"
#include "handheld/keys.h"
#include "platform/gapi.h"

namespace {


struct ProfileCase {
  const char* name;
  int32_t xPitch;
  int32_t yPitch;
  uint32_t flags;
  ptrdiff_t originWord;  // pixel (0, 0) counted from the buffer's first word
};

const ProfileCase kProfiles[] = {
    {"portrait565", 2, 480, kfDirect565, 0},
    {"rotated565", -640, 2, kfDirect565, 239 * 320},
    {"portrait555", 2, 480, kfDirect555, 0},
    {"inverted565", 2, -480, kfDirect565, 319 * 240},
};

uint16_t* At(uint16_t* base, int x, int y) {
  return base + y * (DisplayInfo.yPitch >> 1) + x * (DisplayInfo.xPitch >> 1);
}

// The frame hand-off: at GXEndDraw the front end gets the raw buffer and its profile, copies them, and
// puts the picture into screen order and RGB565 on its own thread. Only the frame asked for is
// presented; every frame drawn reaches frameDrawn; every pixel comes out where and as it was drawn.
struct HandOff {
  handheld::RawFrame drawn, presented;
  int drawnCount = 0, presentedCount = 0;
};

uint16_t Pattern(int x, int y, int frame) { return static_cast<uint16_t>((x * 7 + y * 13 + frame * 101) & 0x7FFF); }

// What a 5-5-5 pixel reads as in RGB565: green widened to six bits by repeating its top bit.
uint16_t Widen555(uint16_t raw) {
  const uint16_t g5 = (raw >> 5) & 0x1F;
  return static_cast<uint16_t>(((raw & 0x7C00) << 1) | (((g5 << 1) | (g5 >> 4)) << 5) | (raw & 0x1F));
}

TEST(Display, ProfilesReportTheirLayoutAndPlacePixelsInScreenOrder) {
  std::vector<std::string> names, cases;
  for (const handheld::DisplayProfile& profile : handheld::DisplayProfiles()) names.push_back(profile.name);
  for (const ProfileCase& c : kProfiles) cases.push_back(c.name);
  EXPECT_EQ(cases, names) << "a case for every profile, in the program's order";
  for (const ProfileCase& c : kProfiles) {
    SCOPED_TRACE(c.name);
    MakeFreshDevice(c.name);
    EXPECT_EQ(DisplayInfo.width, 240u);
    EXPECT_EQ(DisplayInfo.height, 320u);
    EXPECT_EQ(DisplayInfo.xPitch, c.xPitch);
    EXPECT_EQ(DisplayInfo.yPitch, c.yPitch);
    EXPECT_EQ(DisplayInfo.bitsPerPixel, 16);
    EXPECT_EQ(DisplayInfo.formatFlags, c.flags);
    EXPECT_STREQ(handheld::ActiveProfile().name, c.name);

    auto* base = static_cast<uint16_t*>(GXBeginDraw());
    ASSERT_NE(base, nullptr);
    // Every pixel gets a value made from its position; the address walk itself stays in the buffer
    // (the sanitizer build would catch a stray word).
    for (int y = 0; y < 320; ++y) {
      for (int x = 0; x < 240; ++x) *At(base, x, y) = static_cast<uint16_t>((x * 7 + y * 13) & 0x7FFF);
    }
    GXEndDraw();
    const handheld::Screen screen = handheld::ScreenForTests();
    ASSERT_EQ(screen.size(), 240u * 320u);
    for (int y = 0; y < 320; y += 7) {
      for (int x = 0; x < 240; x += 5) {
        const uint16_t raw = static_cast<uint16_t>((x * 7 + y * 13) & 0x7FFF);
        const uint16_t expected = c.flags == kfDirect555 ? Widen555(raw) : raw;
        ASSERT_EQ(screen[static_cast<size_t>(y) * 240 + x], expected) << "pixel " << x << "," << y;
      }
    }
    // Pixel (0, 0)'s place in memory: the same buffer start for every profile.
    MakeFreshDevice(c.name);
    auto* first = static_cast<uint16_t*>(GXBeginDraw());
    const uint16_t* lowest = first;
    for (int y : {0, 319}) {
      for (int x : {0, 239}) lowest = std::min<const uint16_t*>(lowest, At(first, x, y));
    }
    EXPECT_EQ(first - lowest, c.originWord);
  }
}

TEST(Display, WhiteIsWhiteInEveryFormat) {
  for (const char* name : {"portrait565", "portrait555"}) {
    MakeFreshDevice(name);
    // Below the task bar the fresh screen is white, read back as RGB565 white.
    EXPECT_EQ(handheld::ScreenForTests()[200 * 240 + 100], 0xFFFF) << name;
  }
}

TEST_F(FreshDevice, BeginDrawCanBeMadeToFail) {
  handheld::SetBeginDrawFailsForTests(true);
  EXPECT_EQ(GXBeginDraw(), nullptr);
  handheld::SetBeginDrawFailsForTests(false);
  EXPECT_NE(GXBeginDraw(), nullptr);
  GXEndDraw();
}

TEST(Display, FramesHandedOffComeOutInScreenOrder) {
  for (const handheld::DisplayProfile& profile : handheld::DisplayProfiles()) {
    const char* name = profile.name;
    SCOPED_TRACE(name);
    MakeFreshDevice(name);
    HandOff handOff;
    handheld::FrontEndSeam seam;
    seam.context = &handOff;
    seam.frameDrawn = [](void* c, const handheld::FrameView& frame) {
      static_cast<HandOff*>(c)->drawn.CopyFrom(frame);
      static_cast<HandOff*>(c)->drawnCount++;
    };
    seam.present = [](void* c, const handheld::FrameView& frame) {
      static_cast<HandOff*>(c)->presented.CopyFrom(frame);
      static_cast<HandOff*>(c)->presentedCount++;
    };
    handheld::SetSeamForTests(seam);
    for (int frame = 0; frame < 3; ++frame) {
      auto* base = static_cast<uint16_t*>(GXBeginDraw());
      for (int y = 0; y < 320; ++y) {
        for (int x = 0; x < 240; ++x) *At(base, x, y) = Pattern(x, y, frame);
      }
      GXEndDraw();
      if (frame == 0) handheld::RequestFrame();
    }
    EXPECT_EQ(handOff.drawnCount, 3);
    EXPECT_EQ(handOff.presentedCount, 1);
    EXPECT_EQ(handOff.presented.profile, &handheld::ActiveProfile());

    handheld::Screen presented, drawn;
    std::thread frontEnd([&] {
      presented = handheld::ToScreen(handOff.presented);
      drawn = handheld::ToScreen(handOff.drawn);
    });
    frontEnd.join();
    const bool is555 = handheld::ActiveProfile().formatFlags == kfDirect555;
    for (int y = 0; y < 320; ++y) {
      for (int x = 0; x < 240; ++x) {
        const size_t i = static_cast<size_t>(y) * 240 + x;
        uint16_t second = Pattern(x, y, 1), last = Pattern(x, y, 2);
        if (is555) second = Widen555(second), last = Widen555(last);
        ASSERT_EQ(presented[i], second) << "presented pixel " << x << "," << y;
        ASSERT_EQ(drawn[i], last) << "drawn pixel " << x << "," << y;
      }
    }
  }
}

TEST_F(FreshDevice, EightDistinctKeyCodesAndNoneIsALetter) {
  const int16_t codes[] = {KeyMap.upKey, KeyMap.downKey, KeyMap.leftKey, KeyMap.rightKey,
                           KeyMap.aKey,  KeyMap.bKey,    KeyMap.cKey,    KeyMap.startKey};
  EXPECT_EQ(std::set<int16_t>(std::begin(codes), std::end(codes)).size(), 8u);
  for (int16_t code : {KeyMap.aKey, KeyMap.bKey, KeyMap.cKey, KeyMap.startKey}) {
    EXPECT_FALSE(code >= 'A' && code <= 'Z') << code;
  }
  EXPECT_EQ(handheld::KeyCode(handheld::Key::Start), KeyMap.startKey);
}

}  // namespace
