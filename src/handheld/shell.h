// The shell's bars: the task bar (rows 0-25: the foreground window's title and a clock) and the
// full-screen switch that hides it and, when showing, draws the task bar and the menu bar again over
// whatever the screen holds.
//
// The clock shows the host's local time on the real clock; on the virtual clock it starts at 12:00
// and follows the virtual time, so that screens stay reproducible.
#pragma once
#include "platform/wince.h"

namespace handheld {

// The shell's part of the device (device_state.h).
struct ShellState {
  bool taskBarVisible = true;
};

bool TaskBarVisible();
void DrawTaskBar();

// The menu bar window's procedure and painting (menubar.cpp).
LRESULT MenuBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Opens the menu bar's pop-up above it and runs it until an item is chosen or it is closed.
void RunMenuBarPopup(HWND menuBar);

}  // namespace handheld
