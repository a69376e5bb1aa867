// The browser's gamepads named in the front ends' pad vocabulary (frontend/gamepad.h): a pad of the
// Gamepad API's "standard" mapping, by the indexes of its buttons (0 A, 1 B, 2 X, 3 Y, 4 and 5 the
// shoulders, 8 Back/Select, 9 Start, 12 to 15 the d-pad's up, down, left, right) and its left stick's
// axes (0 across, 1 down). Pads of any other mapping name their buttons as they like and are not read.
#pragma once
#include <cstdint>

#include "frontend/gamepad.h"

namespace webpage {

// `pressed`: bit n set when buttons[n].pressed; x, y: axes[0], axes[1].
frontend::PadHeld StandardPadHeld(uint32_t pressed, double x, double y);

}  // namespace webpage
