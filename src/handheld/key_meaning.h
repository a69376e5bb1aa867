// What a pressed key means, decided on the handheld's thread at the moment the key is delivered: an
// open menu, message box or dialog takes it as navigation, otherwise the program gets a hardware key.
// Two pure tables, one for the desktop keyboard's keys (what the SDL window and the web page pass
// on) and one for the handheld's own buttons (scripts, on-screen buttons).
//
//   desktop key   menu, box or dialog open        otherwise
//   F10           Menu (closes an open menu)      Menu (opens the menu bar's menu)
//   arrows        Up / Down / Left / Right        hardware up / down / left / right
//   Enter         Enter (choose; OK or Yes)       nothing (the handheld has no Enter key)
//   Esc           Escape (close; OK or No)        hardware Start (closes the program)
//   A, B, C       nothing                         hardware A, B, C
//
//   button        menu, box or dialog open        otherwise
//   d-pad         Up / Down / Left / Right        hardware up / down / left / right
//   A, B, C, Start nothing                        hardware A, B, C, Start
#pragma once
#include "handheld/device.h"

namespace handheld {

// What a menu, message box or dialog is asked to do (the window system's kMsgNavigate).
enum class NavKey { OpenMenu, Up, Down, Left, Right, Enter, Escape };

struct KeyMeaning {
  enum class Kind { Nothing, Navigate, Button };
  Kind kind = Kind::Nothing;
  NavKey nav = NavKey::OpenMenu;  // Navigate: what the open window (or, for OpenMenu, the menu bar) does
  Key button = Key::Up;           // Button: the hardware key the main window gets
  bool operator==(const KeyMeaning&) const = default;
};

KeyMeaning MeaningOf(DesktopKey key, bool modalOpen);
KeyMeaning MeaningOf(Key button, bool modalOpen);

}  // namespace handheld
