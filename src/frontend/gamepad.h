// A gamepad as every front end reads it: its controls named once (PadControl), which of them a pad
// holds at a moment (PadHeld), and the key presses that follow from what it holds over time. A held
// control repeats as a held key of the keyboard does (the presses after the first are marked as
// repeats, and MapWindowKey lets only the arrows repeat); what key each control stands for is a row of
// the key map (key_map.h: PadKey). Each front end only reads its pads (sdl/gamepad.h in the window,
// web/gamepad.js with web/pad_standard.h in the page).
//
// Times are in milliseconds on any clock that only moves forward; stick axes run from -1 to 1, up and
// left negative.
#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "frontend/window_keys.h"

namespace frontend {

// The d-pad, the left stick's four directions, the face buttons (SDL's and the browser's standard
// names: A bottom, B right, X left, Y top), Start, Back (Select), the two shoulders.
enum class PadControl {
  Up, Down, Left, Right,
  StickUp, StickDown, StickLeft, StickRight,
  A, B, X, Y, Start, Back, LeftShoulder, RightShoulder,
};
constexpr int kPadControls = 16;

// Bit n set: PadControl n is held. Several pads hold the union of what each holds.
using PadHeld = uint32_t;
constexpr PadHeld HeldBit(PadControl control) { return PadHeld{1} << static_cast<int>(control); }

// How far a stick must lean, of its whole travel, before it counts as a direction held.
constexpr double kStickDeadZone = 0.5;
// The left stick's directions held at (x, y).
PadHeld StickHeld(double x, double y);

// The repeat of a held control: the page's on-screen buttons repeat the same way.
constexpr double kPadRepeatDelayMs = 400;
constexpr double kPadRepeatMs = 80;

// What the pads hold, turned into presses.
class PadRepeat {
 public:
  // The controls held at nowMs: a press for each one newly held (in PadControl's order), then a repeat
  // for each held one whose repeat is due. A poll that comes late gives one repeat, not a backlog.
  std::vector<PressedKey> Update(PadHeld held, double nowMs);
  // When the next repeat is due (infinity when nothing is held), for a loop that sleeps.
  double NextDueMs() const;
  PadHeld held() const { return held_; }

 private:
  PadHeld held_ = 0;
  double due_[kPadControls] = {};
};

}  // namespace frontend
