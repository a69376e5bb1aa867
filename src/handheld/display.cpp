// The frame buffer, its four display profiles and GAPI's display half (GXOpenDisplay ... GXEndDraw).
#include "handheld/display.h"

#include <algorithm>
#include <vector>

#include "handheld/seam.h"
#include "platform/gapi.h"

namespace handheld {
namespace {

// rotated565 is a landscape buffer read sideways: a portrait row is a memory column, and moving right
// on the portrait screen moves one landscape row (320 pixels) up, so pixel (0, 0) sits at the start of
// the last landscape row. inverted565 stores the rows bottom-up.
const std::vector<DisplayProfile> kProfiles = {
    {"portrait565", "240 x 320 portrait, 5-6-5, rows top to bottom (the default)", 2, 480, kfDirect565},
    {"rotated565", "a 320 x 240 landscape buffer read sideways: xPitch -640, yPitch 2, 5-6-5", -640, 2,
     kfDirect565},
    {"portrait555", "240 x 320 portrait, 5-5-5 pixels", 2, 480, kfDirect555},
    {"inverted565", "240 x 320 portrait stored bottom row first: yPitch -480, 5-6-5", 2, -480, kfDirect565},
};

struct DisplayState {
  const DisplayProfile* profile = &kProfiles[0];
  std::vector<uint16_t> words = std::vector<uint16_t>(kScreenPixels, 0xFFFF);
  size_t origin = 0;
  bool open = false;
  bool beginDrawFails = false;
  uint64_t frames = 0;
};
DisplayState display;

bool Is555() { return (display.profile->formatFlags & kfDirect555) != 0; }

uint16_t To555(uint16_t c) { return static_cast<uint16_t>(((c >> 1) & 0x7FE0) | (c & 0x1F)); }
uint16_t From555(uint16_t c) {
  const uint16_t g5 = (c >> 5) & 0x1F;
  const uint16_t g6 = static_cast<uint16_t>((g5 << 1) | (g5 >> 4));
  return static_cast<uint16_t>(((c & 0x7C00) << 1) | (g6 << 5) | (c & 0x1F));
}

}  // namespace

const std::vector<DisplayProfile>& DisplayProfiles() { return kProfiles; }

const DisplayProfile* FindDisplayProfile(const std::string& name) {
  for (const DisplayProfile& p : kProfiles) {
    if (name == p.name) return &p;
  }
  return nullptr;
}

const DisplayProfile& ActiveProfile() { return *display.profile; }

bool ResetDisplay(const std::string& profileName) {
  const DisplayProfile* profile = FindDisplayProfile(profileName);
  if (profile == nullptr) return false;
  display.profile = profile;
  // The origin makes the smallest address of any corner word 0.
  const int64_t xStep = profile->xPitch / 2;
  const int64_t yStep = profile->yPitch / 2;
  int64_t origin = 0;
  if (xStep < 0) origin -= xStep * (kScreenWidth - 1);
  if (yStep < 0) origin -= yStep * (kScreenHeight - 1);
  display.origin = static_cast<size_t>(origin);
  display.words.assign(kScreenPixels, Is555() ? To555(0xFFFF) : 0xFFFF);
  display.open = false;
  display.beginDrawFails = false;
  display.frames = 0;
  return true;
}

bool DisplayOpen() { return display.open; }
uint16_t* FrameWords() { return display.words.data(); }
size_t FrameWordCount() { return display.words.size(); }
size_t Origin() { return display.origin; }

size_t PixelIndex(int x, int y) {
  const int64_t index = static_cast<int64_t>(display.origin) + int64_t{y} * (display.profile->yPitch / 2) +
                        int64_t{x} * (display.profile->xPitch / 2);
  return static_cast<size_t>(index);
}

void PutScreenPixel(int x, int y, uint16_t rgb565) {
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
  display.words[PixelIndex(x, y)] = Is555() ? To555(rgb565) : rgb565;
}

uint16_t GetScreenPixel(int x, int y) {
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return 0;
  const uint16_t raw = display.words[PixelIndex(x, y)];
  return Is555() ? From555(raw) : raw;
}

Screen ReadScreen() {
  Screen screen(kScreenPixels);
  const bool is555 = Is555();
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const uint16_t raw = display.words[PixelIndex(x, y)];
      screen[static_cast<size_t>(y) * kScreenWidth + x] = is555 ? From555(raw) : raw;
    }
  }
  return screen;
}

void SetBeginDrawFailsForTests(bool fails) { display.beginDrawFails = fails; }
uint64_t FramesDrawn() { return display.frames; }

}  // namespace handheld

using namespace handheld;

int GXOpenDisplay(HWND /*window*/, uint32_t /*flags*/) {
  display.open = true;
  return 1;
}

GXDisplayProperties GXGetDisplayProperties() {
  GXDisplayProperties p{};
  p.width = kScreenWidth;
  p.height = kScreenHeight;
  p.xPitch = display.profile->xPitch;
  p.yPitch = display.profile->yPitch;
  p.bitsPerPixel = 16;
  p.formatFlags = display.profile->formatFlags;
  return p;
}

void* GXBeginDraw() {
  if (!display.open || display.beginDrawFails) return nullptr;
  return display.words.data() + display.origin;
}

int GXEndDraw() {
  ++display.frames;
  FrameFinished();
  return 1;
}
