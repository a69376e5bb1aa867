// A program for the handheld that counts what its 1 ms timer delivers: a window whose procedure counts
// WM_TIMER, pumped for `ms` milliseconds of GetTickCount, as the 3D test's frames wait for the timer.
// Shared by the native benchmark (timer_bench.cpp) and the web page's probe (web/timer_probe.cpp).
#pragma once
#include <atomic>

#include "platform/gapi.h"

namespace timerprogram {

inline std::atomic<int> ticks{0};

inline LRESULT CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    ticks++;
    return 0;
  }
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProc(window, message, wParam, lParam);
}

inline HWND MakeWindow() {
  WNDCLASS wc{};
  wc.lpfnWndProc = CountingProc;
  wc.lpszClassName = u"TimerBench";
  RegisterClass(&wc);
  return CreateWindowEx(0, u"TimerBench", u"Timer bench", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, nullptr, 0, nullptr, nullptr);
}

// Runs the timer for `ms` of the device's clock; returns the milliseconds that passed (0: no window).
inline int CountTicks(DWORD ms) {
  HWND window = MakeWindow();
  if (window == nullptr) return 0;
  ticks = 0;
  SetTimer(window, 102, 1, nullptr);
  const DWORD start = GetTickCount();
  MSG msg{};
  while (GetTickCount() - start < ms && GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
  return static_cast<int>(GetTickCount() - start);
}

}  // namespace timerprogram
