// The menu bar's state, shared by the bar (menubar.cpp) and the pop-up it opens (popup_menu.cpp).
#pragma once
#include <string>

#include "platform/resources.h"
#include "platform/wince.h"

namespace handheld {

struct MenuBarData {
  HWND owner = nullptr;                  // gets the chosen command as WM_COMMAND
  const MenuResource* menu = nullptr;
  size_t popupIndex = 0;
  UINT command = 0;                      // the button's own command
  std::u16string text;                   // the button's text
  RECT button{0, 0, 0, 0};               // client coordinates
  bool pressed = false;                  // drawn pressed while its pop-up is open
};

constexpr int kMenuBarHeight = 26;

// Client coordinates carried by mouse messages.
inline int PointX(LPARAM lParam) { return static_cast<int16_t>(lParam & 0xFFFF); }
inline int PointY(LPARAM lParam) { return static_cast<int16_t>((lParam >> 16) & 0xFFFF); }
inline LPARAM MakePoint(int x, int y) {
  return static_cast<LPARAM>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x));
}

}  // namespace handheld
