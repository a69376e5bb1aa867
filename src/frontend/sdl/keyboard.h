// The desktop keyboard as the window reads it: an SDL key press named in the front ends' shared key
// vocabulary (frontend/window_keys.h), which decides what the window does with it.
#pragma once
#include <SDL_keycode.h>

#include "frontend/window_keys.h"

namespace frontend {

// `repeat`: SDL's auto-repeat of a held key.
PressedKey FromSdl(SDL_Keycode sym, Uint16 mod, bool repeat);
inline KeyAction MapKey(SDL_Keycode sym, Uint16 mod, bool repeat) { return MapWindowKey(FromSdl(sym, mod, repeat)); }

}  // namespace frontend
