// The desktop keyboard as the window reads it: which SDL key press is one of the window's own keys
// (F1, F11, Alt+Enter, F12), which is passed on to the handheld as a desktop key or Ctrl+letter, and
// which means nothing. What a passed-on key means (menu navigation or a hardware key) is not decided
// here but by the handheld when it delivers the key (handheld/key_meaning.h).
#pragma once
#include <SDL_keycode.h>

#include "handheld/device.h"

namespace frontend {

struct KeyAction {
  enum class Kind { Nothing, Desktop, Ctrl, FullScreen, ShowKeyMap, Screenshot };
  Kind kind = Kind::Nothing;
  handheld::DesktopKey key = handheld::DesktopKey::F10;  // Desktop
  char letter = 0;                                        // Ctrl: 'a'..'z'
  bool operator==(const KeyAction&) const = default;
};

// `repeat`: SDL's auto-repeat of a held key. Held arrows repeat (the explorer moves while one is
// held); every other key acts once per press.
KeyAction MapKey(SDL_Keycode sym, Uint16 mod, bool repeat);

}  // namespace frontend
