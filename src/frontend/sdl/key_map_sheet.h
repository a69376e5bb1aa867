// The F1 key map as a picture: drawn with the handheld's own font (handheld/text.h) into a sheet as
// wide as the handheld's screen, so that the window can scale it like the screen. No SDL here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/key_map.h"

namespace frontend {

// Pixels 0xAARRGGBB with straight (not premultiplied) alpha, row by row; transparent where no text is.
struct KeyMapSheet {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

// A bold title, then the keys on the left and what they do on the right (wrapped where it does not
// fit), then a grey line that says how to leave.
KeyMapSheet DrawKeyMapSheet(const std::vector<KeyMapEntry>& entries);

}  // namespace frontend
