// The results summary: 118 frames drawn back to back with no pacing. Over the blue ring band a cyan
// title, the seven result lines in white and a yellow footnote slide in from the left (drawn at
// negative x, cut per pixel at the edge). Every text row lies inside the band, so each frame wipes
// the texts of the one before. The last frame stays on the screen.
#include "bench/patterns.h"
#include "bench/results.h"
#include "bench/tests2d.h"
#include "gfx/font.h"
#include "gfx/snapshot.h"
#include "platform/gapi.h"

namespace {

// One result line: its format, the slot it shows, and x = start + step * k at row y.
struct SummaryLine {
  const char* format;
  ResultSlot slot;
  int32_t startX;
  int32_t step;
  int32_t y;
};

// Top to bottom on the screen, which is not the slots' storage order.
constexpr SummaryLine kLines[kSummaryLines] = {
    {"Integer test: %s", SlotInteger, -330, 3, 90},
    {"Float test: %s", SlotFloat, -440, 4, 115},
    {"Display test: %s", SlotDisplay, -330, 3, 140},
    {"Flicker: %s", SlotFlicker, -453, 4, 165},
    {"3D test: %s", Slot3D, -300, 3, 190},
    {"Mem. and CPU score: %s", SlotMemCpu, -453, 4, 215},
    {"Real Float test: %s", SlotRealFloat, -325, 3, 240},
};

}  // namespace

void FormSummaryLines(char lines[kSummaryLines][kTextSlotSize]) {
  for (int i = 0; i < kSummaryLines; ++i) FormatText(lines[i], kLines[i].format, ResultTable[kLines[i].slot]);
}

void DrawSummaryFrame(Surface* surface, const char lines[kSummaryLines][kTextSlotSize], int32_t k) {
  MakeColor(surface, 0, 255, 255);
  uint16_t* pixels = LockSurface(surface);
  // Without a frame buffer the band skips itself and the texts' pixels go nowhere (PutPixel).
  DrawRingBand(-120, -160, -10, pixels, 0);
  DrawString(surface, "Quorvane Result Summary", -230 + 2 * k, 50);
  MakeColor(surface, 255, 255, 255);
  for (int i = 0; i < kSummaryLines; ++i) DrawString(surface, lines[i], kLines[i].startX + kLines[i].step * k, kLines[i].y);
  MakeColor(surface, 255, 255, 0);
  DrawString(surface, "Higher value is better", -440 + 4 * k, 280);
  UnlockSurface(surface);
}

void ShowResultSummary() {
  if (DisplayInfo.yPitch > 0) SaveOrRestoreScreen();
  Surface surface;
  InitSurface(&surface);
  char lines[kSummaryLines][kTextSlotSize];
  FormSummaryLines(lines);
  for (int32_t k = 0; k < kSummaryFrames; ++k) DrawSummaryFrame(&surface, lines, k);
}
