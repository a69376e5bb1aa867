// The keys as a person reads them, one row per key: the keys, then what they do. The window's F1
// overlay, `--list-keys` and `--help` print the window's rows (the README's key block is
// `--list-keys`, e2e.readme_keys); the web page's Keys panel shows the page's, which word a few rows
// for the page (a touch is the stylus too; a screenshot is saved by the browser, under another name).
//
// The gamepad's rows are in the same table and hold the mapping itself: each control of a pad stands
// for a key of the keyboard (PadKey), pressed as that key is, so a pad button does exactly what its
// key does, in the window and in the page.
#pragma once
#include <string>
#include <vector>

#include "frontend/gamepad.h"
#include "frontend/window_keys.h"

namespace frontend {

struct KeyMapEntry {
  std::string keys, action;  // ASCII
};

enum class KeyMapOf { Window, Page };

std::vector<KeyMapEntry> KeyMapLines(KeyMapOf who = KeyMapOf::Window);

// The window's key map as `--list-keys` and `--help` print it, one key per line, in two aligned columns.
const char* KeyMapText();

// The keyboard key a pad's control stands for (WindowKey::Other: none).
PressedKey PadKey(PadControl control);

}  // namespace frontend
