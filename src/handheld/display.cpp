// The frame buffer, its four display profiles and GAPI's display half (GXOpenDisplay ... GXEndDraw).
#include "handheld/display.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "handheld/clock.h"
#include "handheld/device_state.h"
#include "handheld/driver.h"
#include "platform/gapi.h"

namespace handheld {
namespace {

// rotated565 is a landscape buffer read sideways: a portrait row is a memory column, and moving right
// on the portrait screen moves one landscape row (320 pixels) up, so pixel (0, 0) sits at the start of
// the last landscape row. inverted565 stores the rows bottom-up.
const std::vector<DisplayProfile> kProfiles = {
    {"portrait565", "240 x 320 portrait, rows top to bottom", 2, 480, kfDirect565},
    {"rotated565", "a 320 x 240 landscape buffer read sideways", -640, 2, kfDirect565},
    {"portrait555", "240 x 320 portrait, 5-5-5 pixels", 2, 480, kfDirect555},
    {"inverted565", "240 x 320 portrait stored bottom row first", 2, -480, kfDirect565},
};

DisplayState& Display() { return Dev().display; }

bool Is555(const DisplayProfile& profile) { return (profile.formatFlags & kfDirect555) != 0; }

// Red and green move down one bit, which drops green's lowest bit, and blue stays: 0xFFFF becomes
// 0x7FFF.
uint16_t To555(uint16_t c) { return static_cast<uint16_t>(((c >> 1) & 0x7FE0) | (c & 0x1F)); }
// Green's top bit is repeated as its new lowest bit, so the ends of the range are kept: 0 stays 0,
// 16 becomes 33 and 31 becomes 63. Without it white would come back slightly tinted.
uint16_t From555(uint16_t c) {
  const uint16_t g5 = (c >> 5) & 0x1F;
  const uint16_t g6 = static_cast<uint16_t>((g5 << 1) | (g5 >> 4));
  return static_cast<uint16_t>(((c & 0x7C00) << 1) | (g6 << 5) | (c & 0x1F));
}

}  // namespace

// DefaultDevice takes the first entry, so the order matters. Devices and raw frames keep pointers
// into this table, which must therefore not change while the program runs.
const std::vector<DisplayProfile>& DisplayProfiles() { return kProfiles; }

const char* PixelFormatName(uint32_t formatFlags) {
  if (formatFlags & kfDirect565) return "5-6-5";
  if (formatFlags & kfDirect555) return "5-5-5";
  return "";
}

const DisplayProfile* FindDisplayProfile(const std::string& name) {
  for (const DisplayProfile& p : kProfiles) {
    if (name == p.name) return &p;
  }
  return nullptr;
}

const DisplayProfile& ActiveProfile() { return *Display().profile; }

// The word index of pixel (0, 0), chosen so that the lowest index in use is 0 when a step is
// negative. For rotated565 the x step is -320 words, giving 320 * 239 = 76480; for inverted565 it
// is 240 * 319 = 76560; with two positive steps it is 0.
size_t OriginFor(const DisplayProfile& profile) {
  const int64_t xStep = profile.xPitch / 2;
  const int64_t yStep = profile.yPitch / 2;
  int64_t origin = 0;
  if (xStep < 0) origin -= xStep * (kScreenWidth - 1);
  if (yStep < 0) origin -= yStep * (kScreenHeight - 1);
  return static_cast<size_t>(origin);
}

DisplayState::DisplayState(const DisplayProfile& active)
    : profile(&active),
      words(kScreenPixels, Is555(active) ? To555(0xFFFF) : 0xFFFF),
      origin(OriginFor(active)) {
  // Reserved up front so that recording a frame in GXEndDraw never has to allocate.
  timeline.presentNs.reserve(kFrameTimelineCapacity);
}

uint16_t* FrameWords() { return Display().words.data(); }
size_t Origin() { return Display().origin; }

// Does no range check; its callers here do that first. The sum is signed because steps can be
// negative: on rotated565 pixel (1, 0) is at 76480 - 320 = 76160.
size_t PixelIndex(int x, int y) {
  const DisplayState& display = Display();
  const int64_t index = static_cast<int64_t>(display.origin) + int64_t{y} * (display.profile->yPitch / 2) +
                        int64_t{x} * (display.profile->xPitch / 2);
  return static_cast<size_t>(index);
}

void PutScreenPixel(int x, int y, uint16_t rgb565) {
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
  DisplayState& display = Display();
  display.words[PixelIndex(x, y)] = Is555(*display.profile) ? To555(rgb565) : rgb565;
}

// Outside the screen the answer is 0, the same as a black pixel. On a 5-5-5 profile a colour may
// not come back as it was put: 0x0020, the faintest green, reads as 0.
uint16_t GetScreenPixel(int x, int y) {
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return 0;
  const DisplayState& display = Display();
  const uint16_t raw = display.words[PixelIndex(x, y)];
  return Is555(*display.profile) ? From555(raw) : raw;
}

FrameView CurrentFrame() { return FrameView{Display().words.data(), Display().profile}; }

uint64_t FramesDrawn() { return Display().frames; }

void NoteCommandDelivered() { Display().timeline.commandNs = NowNs(); }

FrameTimeline TakeFrameTimeline() {
  FrameTimeline& timeline = Display().timeline;
  FrameTimeline copy;
  copy.commandNs = timeline.commandNs;
  // Copied rather than moved: a move would give away the reserved room, and later frames would
  // have to allocate again.
  copy.presentNs.assign(timeline.presentNs.begin(), timeline.presentNs.end());
  copy.overflow = timeline.overflow;
  timeline.presentNs.clear();  // keeps its room
  timeline.overflow = 0;
  return copy;
}

// The hand-off's two halves: a plain copy on the handheld's thread, the conversion wherever the
// picture is wanted.
void RawFrame::CopyFrom(const FrameView& view) {
  words.resize(kScreenPixels);
  std::memcpy(words.data(), view.words, kScreenPixels * sizeof(uint16_t));
  profile = view.profile;
}

// Works from the frame's own profile and not the current device's, so a frame converts correctly
// even after another device was made.
void ConvertFrame(const RawFrame& frame, Screen* out) {
  out->resize(kScreenPixels);
  // A frame that was never filled has no profile and gives a black screen.
  if (frame.profile == nullptr || frame.words.size() != size_t{kScreenPixels}) {
    std::fill(out->begin(), out->end(), uint16_t{0});
    return;
  }
  const DisplayProfile& profile = *frame.profile;
  const int64_t xStep = profile.xPitch / 2;
  const int64_t yStep = profile.yPitch / 2;
  const bool is555 = Is555(profile);
  const uint16_t* words = frame.words.data();
  uint16_t* target = out->data();
  for (int y = 0; y < kScreenHeight; ++y) {
    // Signed, because the step after a row's last pixel can leave the buffer: the first row of
    // rotated565 ends with index -320, which is never read.
    int64_t index = static_cast<int64_t>(OriginFor(profile)) + int64_t{y} * yStep;
    for (int x = 0; x < kScreenWidth; ++x, index += xStep) {
      const uint16_t raw = words[index];
      *target++ = is555 ? From555(raw) : raw;
    }
  }
}

Screen ToScreen(const RawFrame& frame) {
  Screen screen;
  ConvertFrame(frame, &screen);
  return screen;
}

}  // namespace handheld

using namespace handheld;

int GXOpenDisplay(HWND /*window*/, uint32_t /*flags*/) {
  Display().open = true;
  return 1;
}

// The pitches are in bytes and may be negative. They are meant to be applied from the address
// GXBeginDraw returns.
GXDisplayProperties GXGetDisplayProperties() {
  GXDisplayProperties p{};
  p.width = kScreenWidth;
  p.height = kScreenHeight;
  p.xPitch = Display().profile->xPitch;
  p.yPitch = Display().profile->yPitch;
  p.bitsPerPixel = 16;
  p.formatFlags = Display().profile->formatFlags;
  return p;
}

// Returns the address of pixel (0, 0), not the start of the buffer: on rotated565 that is 76480
// words in. Null until GXOpenDisplay has been called, or while `beginDrawFails` is set.
void* GXBeginDraw() {
  DisplayState& display = Display();
  if (!display.open || display.beginDrawFails) return nullptr;
  return display.words.data() + display.origin;
}

int GXEndDraw() {
  DisplayState& display = Display();
  ++display.frames;
  // The present time, before the front end's callbacks: within the reserved room a reading and a store.
  std::vector<uint64_t>& presents = display.timeline.presentNs;
  // The limit equals the reserved room, so push_back never reallocates. Recorded and overflowed
  // frames together are the frames ended since the last take.
  if (presents.size() < kFrameTimelineCapacity) {
    presents.push_back(NowNs());
  } else {
    ++display.timeline.overflow;
  }
  // Comes after the count and the timeline are updated, so whatever runs from here already finds
  // this frame in both.
  FrameFinished();
  return 1;
}
