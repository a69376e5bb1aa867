// The window-system services of the shell and the tests, over the handheld's window system.
//
// FormatText writes into a kTextSlotSize-byte buffer and never past it: a longer result is cut
// (snprintf semantics) and stays terminated.
#include "platform/services.h"

#include <cstdio>

int ShowMessageBox(HWND owner, const WCHAR* text, const WCHAR* caption, UINT buttons) {
  return MessageBox(owner, text, caption, buttons);
}

uint32_t TickCount() { return GetTickCount(); }

uint64_t MonotonicNs() {
  static const uint64_t frequency = [] {
    LARGE_INTEGER f{};
    return QueryPerformanceFrequency(&f) && f.QuadPart > 0 ? static_cast<uint64_t>(f.QuadPart) : 0;
  }();
  LARGE_INTEGER count{};
  if (frequency == 0 || !QueryPerformanceCounter(&count) || count.QuadPart < 0) return 0;
  const auto counts = static_cast<uint64_t>(count.QuadPart);
  constexpr uint64_t kNsPerSecond = 1000000000;
  if (frequency == kNsPerSecond) return counts;
  return counts / frequency * kNsPerSecond + counts % frequency * kNsPerSecond / frequency;
}

void StartTimer(HWND window, UINT id, UINT periodMs) { SetTimer(window, id, periodMs, nullptr); }

void StopTimer(HWND window, UINT id) { KillTimer(window, id); }

void RepaintMainWindow(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  // The rectangle is taken in the window's own coordinates: the whole client area.
  RECT client{0, 0, rect.right - rect.left, rect.bottom - rect.top};
  InvalidateRect(window, &client, TRUE);
  UpdateWindow(window);
}

void ToggleFullScreen(HWND window) {
  SHFullScreen(window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);  // 42
  SHFullScreen(window, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON | SHFS_SHOWSTARTICON);  // 21
}

void LoadText(HINSTANCE instance, UINT id, WCHAR* buffer) {
  LoadString(instance, id, buffer, static_cast<int>(kLoadTextChars));
}

void FormatText(char* buffer, const char* format, double value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::snprintf(buffer, kTextSlotSize, format, value);
#pragma GCC diagnostic pop
}

void FormatText(char* buffer, const char* format, const char* text) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::snprintf(buffer, kTextSlotSize, format, text);
#pragma GCC diagnostic pop
}
