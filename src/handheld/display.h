// The handheld's one frame buffer and the display profile that lays it out in memory.
//
// Contract:
// - The buffer holds 240 x 320 16-bit pixels. Pixel (x, y) lives at word Origin() + y * (yPitch / 2)
//   + x * (xPitch / 2); Origin() is chosen so that every pixel of every profile stays inside.
// - Pixel values are in the profile's format (5-6-5, or 5-5-5 when formatFlags has kfDirect555). The
//   window system speaks RGB565 and goes through PutScreenPixel / GetScreenPixel, which convert.
// - Frames leave the device raw (FrameView, RawFrame); ConvertFrame puts them in screen
//   order and RGB565, 5-5-5 widened by repeating the green's top bit, on the front end's thread.
// - GXEndDraw writes its device time into the frame timeline (device.h) before the front end's
//   callbacks see the frame; the delivery of a command notes its time there too.
// - Everything here runs on the handheld's thread (or the test thread of a thread-less device).
#pragma once
#include <cstdint>
#include <vector>

#include "handheld/device.h"

namespace handheld {

// The display's part of the device (device_state.h): a white screen in the given profile.
struct DisplayState {
  explicit DisplayState(const DisplayProfile& profile);
  const DisplayProfile* profile;
  std::vector<uint16_t> words;
  size_t origin;
  bool open = false;
  bool beginDrawFails = false;
  uint64_t frames = 0;
  FrameTimeline timeline;  // presentNs reserved to kFrameTimelineCapacity, never grown
};

// The word index of pixel (0, 0) for a profile: the smallest address of any corner word is 0.
size_t OriginFor(const DisplayProfile& profile);

uint16_t* FrameWords();          // the buffer's first word in memory
size_t Origin();                  // word index of pixel (0, 0)
size_t PixelIndex(int x, int y);  // word index of pixel (x, y); x, y on the screen

// RGB565 in and out, converted to and from the profile's format. Off-screen pixels are ignored.
void PutScreenPixel(int x, int y, uint16_t rgb565);
uint16_t GetScreenPixel(int x, int y);
// The buffer as it is now, for the seam's callbacks.
FrameView CurrentFrame();

// Frames finished with GXEndDraw since the device was made.
uint64_t FramesDrawn();
// A command reached the main window now (the frame timeline's commandNs).
void NoteCommandDelivered();

}  // namespace handheld
