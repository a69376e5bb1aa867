// Test helpers for the window system: a small resource module (strings, a menu with its menu bar,
// accelerators, a dialog with a bitmap) and a window class whose procedure records every message.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "handheld/device.h"
#include "handheld/test_hooks.h"
#include "support/fresh_device.h"
#include "platform/resources.h"
#include "platform/wince.h"

namespace wintest {

struct Seen {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
inline std::vector<Seen> seen;
// Called for every message before the default handling; return true to skip it.
inline bool (*hook)(HWND, UINT, WPARAM, LPARAM) = nullptr;

inline LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  seen.push_back({window, message, wParam, lParam});
  if (hook != nullptr && hook(window, message, wParam, lParam)) return 0;
  return DefWindowProc(window, message, wParam, lParam);
}

inline std::vector<UINT> Messages(UINT only = 0) {
  std::vector<UINT> out;
  for (const Seen& s : seen) {
    if (only == 0 || s.message == only) out.push_back(s.message);
  }
  return out;
}

inline const StringResource kStrings[] = {{1, u"Tester"}, {40005, u"Click here to start"}};
inline const MenuItemResource kItems[] = {{10, u"First"}, {0, nullptr}, {20, u"Second"}, {30, u"Third"}};
inline const PopupResource kPopups[] = {{u"Click here to start", kItems, 4}};
inline const MenuResource kMenus[] = {{102, kPopups, 1}};
inline const uint16_t kBarWords[] = {102, 1, 65534, 40001, 4, 24, 40005, 0, 0};
inline const MenuBarResource kBars[] = {{102, kBarWords, 9}};
inline const AcceleratorEntry kKeys[] = {{FVIRTKEY | FCONTROL, 'A', 40003}, {FVIRTKEY | FCONTROL, 'Q', 1}};
inline const AcceleratorResource kAccelerators[] = {{3, kKeys, 2}};
inline const uint32_t kPalette[] = {0xFF0000, 0x0000FF};
inline const uint8_t kPixels[] = {0, 1, 1, 0};
inline const BitmapResource kBitmaps[] = {{107, 2, 2, kPalette, 2, kPixels}};
inline const DialogControlResource kControls[] = {
    {ControlKind::Text, SS_LEFT | WS_CHILD | WS_VISIBLE, 0, 0, 100, 12, -1, u"Hello", 0},
    {ControlKind::Picture, SS_BITMAP | WS_CHILD | WS_VISIBLE, 51, 38, 32, 20, -1, nullptr, 107}};
inline const DialogResource kDialogs[] = {{103, WS_POPUP | WS_CAPTION | DS_SETFONT, WS_EX_CAPTIONOKBTN, 0, 0, 143, 186,
                                           u"About box", u"System", 8, kControls, 2}};
inline const ResourceModule kModule = {kStrings, 2, kMenus, 1, kBars, 1, kAccelerators, 1, kDialogs, 1, kBitmaps, 1};

// A fresh device (support/fresh_device.h) with a registered recording class and (optionally) a visible
// main window created with the default position.
inline HWND FreshRecorder(bool withWindow = true, const std::string& profile = "portrait565") {
  MakeFreshDevice(profile);
  seen.clear();
  hook = nullptr;
  WNDCLASS wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.hbrBackground = GetStockObject(WHITE_BRUSH);
  wc.lpszClassName = u"Recorder";
  wc.hInstance = &kModule;
  RegisterClass(&wc);
  if (!withWindow) return nullptr;
  HWND window = CreateWindowEx(0, u"Recorder", u"Tester", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, nullptr, 0, &kModule, nullptr);
  return window;
}

// Dispatches what is there now, without waiting; returns how many messages were dispatched.
inline int PumpNow() {
  int count = 0;
  MSG msg{};
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) break;
    DispatchMessage(&msg);
    ++count;
  }
  return count;
}

inline uint16_t Pixel(int x, int y) { return handheld::ScreenForTests()[static_cast<size_t>(y) * 240 + x]; }

}  // namespace wintest
