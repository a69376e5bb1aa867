// The results summary: 118 frames drawn back to back with no pacing. Over the blue ring band a cyan
// title, the seven result lines in white and a yellow footnote slide in from the left (drawn at
// negative x, cut per pixel at the edge). Every text row lies inside the band, so each frame wipes
// the texts of the one before. The last frame stays on the screen.
#include "bench/patterns.h"
#include "bench/results.h"
#include "bench/scores.h"
#include "bench/tests2d.h"
#include "gfx/font.h"
#include "gfx/snapshot.h"
#include "platform/gapi.h"

namespace {

// Where the line of one summary row slides in: x = startX + step * k at row y.
struct RowPlace {
  int32_t startX;
  int32_t step;
  int32_t y;
};

// Top to bottom on the screen; which score stands on which row is the score table's.
constexpr RowPlace kRows[kSummaryLines] = {
    {-330, 3, 90}, {-440, 4, 115}, {-330, 3, 140}, {-453, 4, 165}, {-300, 3, 190}, {-453, 4, 215}, {-325, 3, 240},
};

}  // namespace

void FormSummaryLines(char lines[kSummaryLines][kTextSlotSize]) {
  for (int row = 0; row < kSummaryLines; ++row) {
    const ScoreSlotInfo& score = ScoreOnRow(row);
    FormatText(lines[row], score.line, ResultTable[score.slot]);
  }
}

void DrawSummaryFrame(Surface* surface, const char lines[kSummaryLines][kTextSlotSize], int32_t k) {
  MakeColor(surface, 0, 255, 255);
  uint16_t* pixels = LockSurface(surface);
  // Without a frame buffer the band skips itself and the texts' pixels go nowhere (PutPixel).
  DrawRingBand(-120, -160, -10, pixels, 0);
  DrawString(surface, "Quorvane Result Summary", -230 + 2 * k, 50);
  MakeColor(surface, 255, 255, 255);
  for (int i = 0; i < kSummaryLines; ++i) DrawString(surface, lines[i], kRows[i].startX + kRows[i].step * k, kRows[i].y);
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
