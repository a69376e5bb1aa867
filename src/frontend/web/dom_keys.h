// The browser's keyboard named in the front ends' shared key vocabulary (frontend/window_keys.h), so
// that the page and the desktop window give every key the same meaning. `key` is a KeyboardEvent's
// `key` value: the character the key types ("a", "A" with Shift) or its name ("ArrowUp", "Enter",
// "Escape", "F10"), as SDL names a key by what the keyboard layout puts on it.
#pragma once
#include <string_view>

#include "frontend/window_keys.h"

namespace webpage {

frontend::PressedKey FromDom(std::string_view key, bool ctrl, bool alt, bool repeat);

}  // namespace webpage
