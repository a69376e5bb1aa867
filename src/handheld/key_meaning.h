// What a pressed key means, decided on the handheld's thread at the moment the key is delivered: an
// open menu, message box or dialog takes it as navigation, otherwise the program gets a hardware key.
// One table for every key a front end reports (Key: the desktop keyboard's through the window and the
// page, the on-screen buttons, a script's `key`):
//
//   key           menu, box or dialog open        otherwise
//   Menu (F10)    Menu (closes an open menu)      Menu (opens the menu bar's menu)
//   arrows        Up / Down / Left / Right        hardware up / down / left / right
//   Enter         Enter (choose; OK or Yes)       nothing (the handheld has no Enter key)
//   Escape        Escape (close; OK or No)        hardware Start (closes the program)
//   A, B, C       nothing                         hardware A, B, C
//   Start         nothing                         hardware Start
#pragma once
#include "handheld/device.h"

namespace handheld {

// What a menu, message box or dialog is asked to do (the window system's kMsgNavigate).
enum class NavKey { OpenMenu, Up, Down, Left, Right, Enter, Escape };

struct KeyMeaning {
  enum class Kind { Nothing, Navigate, Button };
  Kind kind = Kind::Nothing;
  NavKey nav = NavKey::OpenMenu;  // Navigate: what the open window (or, for OpenMenu, the menu bar) does
  Key button = Key::Up;           // Button: the hardware key the main window gets (Up .. Start)
  bool operator==(const KeyMeaning&) const = default;
};

KeyMeaning MeaningOf(Key key, bool modalOpen);

}  // namespace handheld
