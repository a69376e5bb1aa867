// The timed 2D tests and the results summary. Each runs to its end inside the handler of the menu
// command that starts it.
#pragma once
#include <cstdint>
#include "gfx/surface.h"
#include "platform/services.h"
#include "platform/wince.h"

void RunDisplayTest(HWND window);
void RunIntegerTest(HWND window);
void RunFloatTests(HWND window);
void RunFlickerTest(HWND window);
void ShowResultSummary();

// The outline the timed tests share. OpenTimedTest: repaint the main window, then save (or put back)
// the screen when yPitch > 0. CloseTimedTest: the screen put back when yPitch > 0, the window
// repainted, the shell's bars redrawn by the full-screen toggle.
void OpenTimedTest(HWND window);
void CloseTimedTest(HWND window);
// A message box with the caption "Info" over the window; buttons MB_OK or MB_YESNO. Returns its answer.
int ShowInfoBox(HWND window, const char* text, UINT buttons = MB_OK);

// The Real Float workload: from 0.0, v = ((v + 0.01) * 10.0) * 0.1 until v >= limit (at least one
// pass). Returns the number of passes.
uint32_t RunRealFloatLoop(double limit);

// The summary's pieces, in the order ShowResultSummary uses them. Lines are formed once from
// ResultTable; frame k (0..117) draws the ring band and every text at its place for that frame.
constexpr int kSummaryLines = 7;
constexpr int kSummaryFrames = 118;
void FormSummaryLines(char lines[kSummaryLines][kTextSlotSize]);
void DrawSummaryFrame(Surface* surface, const char lines[kSummaryLines][kTextSlotSize], int32_t k);
