// The opening and closing that every timed 2D test shares: the main window repainted and the screen
// saved (or put back) around the test's frames, and the shell's bars redrawn at the very end.
#include "bench/tests2d.h"

#include "gfx/snapshot.h"
#include "platform/gapi.h"
#include "platform/services.h"
#include "platform/towide.h"

void OpenTimedTest(HWND window) {
  RepaintMainWindow(window);
  // Displays laid out bottom-up or sideways never get a snapshot.
  if (DisplayInfo.yPitch > 0) SaveOrRestoreScreen();
}

void CloseTimedTest(HWND window) {
  if (DisplayInfo.yPitch > 0) SaveOrRestoreScreen();
  RepaintMainWindow(window);
  ToggleFullScreen(window);
}

int ShowInfoBox(HWND window, const char* text, UINT buttons) {
  // The caption is converted before the text, as every message box of the program does.
  const auto caption = ToWide("Info");
  const auto wideText = ToWide(text);
  return ShowMessageBox(window, wideText.get(), caption.get(), buttons);
}
