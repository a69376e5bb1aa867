// The window's keys as a person reads them: the F1 overlay, `--list-keys` and `--help` print the same
// lines. Each line is the keys, then what they do.
#pragma once
#include <string>
#include <vector>

#include "frontend/sdl/key_map_sheet.h"

namespace frontend {

using KeyLine = KeyMapEntry;
std::vector<KeyLine> KeyMapLines();

// The key map as `--list-keys` and `--help` print it, one key per line, in two aligned columns.
const char* KeyMapText();

}  // namespace frontend
