// The task bar and the shell's full-screen switch.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "handheld/canvas.h"
#include "handheld/clock.h"
#include "handheld/device_state.h"
#include "handheld/shell.h"
#include "handheld/text.h"
#include "handheld/windows.h"

namespace handheld {
namespace {

ShellState& Shell() { return Dev().shell; }

// Widens byte by byte, which is right only for ASCII such as the clock's digits and colon.
std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// 12:00 stands if the host's local time cannot be had.
std::u16string ClockText() {
  int hours = 12;
  int minutes = 0;
  if (CurrentClockKind() == ClockKind::Virtual) {
    const uint64_t totalMinutes = NowNs() / (60 * 1000 * kNsPerMs);
    // 785 virtual minutes are 13 h 5 min past noon: (12 + 13) % 24 = 1, shown as 1:05.
    hours = static_cast<int>((12 + totalMinutes / 60) % 24);
    minutes = static_cast<int>(totalMinutes % 60);
  } else {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) != nullptr) {
      hours = local.tm_hour;
      minutes = local.tm_min;
    }
  }
  char text[8];
  std::snprintf(text, sizeof text, "%d:%02d", hours, minutes);
  return Widen(text);
}

// The start button: a white ring around a dot, the device's own mark.
void DrawStartGlyph(const Clip& clip, int left, int top) {
  const int centre = 7;  // in a 15 x 15 cell
  for (int y = 0; y < 15; ++y) {
    for (int x = 0; x < 15; ++x) {
      // Squared distance from the centre avoids a square root: pixel (14, 7) gives 49 and lies on
      // the ring, (7, 5) gives 4 and lies in the dot, and the corner (0, 0) gives 98 and stays
      // clear.
      const int d2 = (x - centre) * (x - centre) + (y - centre) * (y - centre);
      const bool ring = d2 >= 30 && d2 <= 56;
      const bool dot = d2 <= 6;
      if (ring || dot) FillRect(clip, RECT{left + x, top + y, left + x + 1, top + y + 1}, kWhite);
    }
  }
}

}  // namespace

bool TaskBarVisible() { return Shell().taskBarVisible; }

// Draws straight to the screen without a window or WM_PAINT, and does not check whether the bar is
// visible; that is left to the caller.
void DrawTaskBar() {
  const Clip clip = ScreenClip();
  FillGradient(clip, RECT{0, 0, 240, 25}, kShellBlue, kShellNavy);
  HorizontalLine(clip, 0, 240, 25, Rgb(0, 16, 64));
  DrawStartGlyph(clip, 5, 5);
  const int textTop = (25 - LineHeight(FontWeight::Bold)) / 2;
  const std::u16string clock = ClockText();
  // Measured before the title is drawn because it limits the title's room: a clock 30 pixels wide
  // starts at 204, and the title is cut at 198.
  const int clockWidth = TextWidth(clock);
  DrawTextLine(clip, 240 - 6 - clockWidth, textTop, clock, kWhite);
  HWND foreground = ForegroundWindow();
  if (foreground != nullptr) {
    // A copy with narrower bounds, so a long title is cut off instead of running into the clock.
    Clip titleClip = clip;
    titleClip.bounds = RECT{26, 0, 240 - 12 - clockWidth, 25};
    DrawTextLine(titleClip, 28, textTop, foreground->title, kWhite, FontWeight::Bold);
  }
}

}  // namespace handheld

using namespace handheld;

BOOL SHFullScreen(HWND /*window*/, DWORD flags) {
  // Show is tested after hide, so it wins when both flags are given. With neither, the bar keeps
  // its state.
  if ((flags & SHFS_HIDETASKBAR) != 0) Shell().taskBarVisible = false;
  if ((flags & SHFS_SHOWTASKBAR) != 0) Shell().taskBarVisible = true;
  // Showing anything redraws the bars over whatever the screen holds now.
  if ((flags & (SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON | SHFS_SHOWSTARTICON)) != 0) {
    // Asking for another shell item while the task bar is hidden does not bring the bar back; only
    // the menu bar is redrawn.
    if (Shell().taskBarVisible) DrawTaskBar();
    HWND menuBar = FindKind(WindowKind::MenuBar);
    if (menuBar != nullptr && menuBar->visible) {
      // Invalidating and then updating repaints the menu bar before this call returns, without
      // waiting for the message loop.
      Invalidate(menuBar, nullptr, true);
      UpdateWindow(menuBar);
    }
  }
  return TRUE;
}

// Reports success and changes nothing.
BOOL SHHandleWMSettingChange(HWND /*window*/, WPARAM /*wParam*/, LPARAM /*lParam*/, SHACTIVATEINFO* /*info*/) {
  return TRUE;
}
