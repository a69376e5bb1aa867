// The desktop keyboard as a front end reads it, whatever reports the key (SDL in the window, the DOM
// in the web page): which press is one of the front end's own keys (F1 key map, F11 or Alt+Enter
// full screen, F12 screenshot), which is passed on to the handheld as a key (handheld::Key) or Ctrl+letter,
// and which means nothing. What a passed-on key means (menu navigation or a hardware key) is decided
// by the handheld when it delivers the key (handheld/key_meaning.h). Each front end only names the
// key that was pressed (sdl/keyboard.h, web/dom_keys.h).
#pragma once
#include "handheld/device.h"

namespace frontend {

// The keys that mean something to a front end; Letter with the letter beside it.
enum class WindowKey { Other, F1, F10, F11, F12, Up, Down, Left, Right, Enter, Escape, Letter };

struct PressedKey {
  WindowKey key = WindowKey::Other;
  char letter = 0;      // Letter: 'a'..'z'
  bool ctrl = false, alt = false;
  bool repeat = false;  // the keyboard's auto-repeat of a held key
};

struct KeyAction {
  enum class Kind { Nothing, Key, Ctrl, FullScreen, ShowKeyMap, Screenshot };
  Kind kind = Kind::Nothing;
  handheld::Key key = handheld::Key::Menu;  // Desktop
  char letter = 0;                                        // Ctrl: 'a'..'z'
  bool operator==(const KeyAction&) const = default;
};

// Held arrows repeat (the explorer moves while one is held); every other key acts once per press.
KeyAction MapWindowKey(const PressedKey& press);

}  // namespace frontend
