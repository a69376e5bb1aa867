// The gamepads of the window: SDL's game-controller API, whose mapping database names the buttons of
// most pads (SDL_GAMECONTROLLERCONFIG adds mappings of one's own). Pads may come and go while the
// window runs: each one connected is opened, each one removed is closed, and every change is told as
// one line for the window's title. A joystick SDL has no mapping for is not used, and said so.
//
// Runs on the window's (main) thread only; the presses it gives are keyboard presses
// (frontend/gamepad.h), which the window passes on as it passes on the keyboard's.
#pragma once
#include <SDL.h>

#include <string>
#include <vector>

#include "frontend/gamepad.h"

namespace frontend {

// What one pad holds now: its buttons, and its left stick beyond the dead zone.
PadHeld HeldOf(SDL_GameController* pad);

class Gamepads {
 public:
  Gamepads() = default;
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;
  ~Gamepads();

  // Starts SDL's joystick and game-controller parts. False (with one line) when they cannot start:
  // the window then runs without pads.
  bool Start(std::string* error);
  // A joystick or controller event: opens or closes the pad; returns the line that tells of it (""
  // for any other event).
  std::string Handle(const SDL_Event& event);
  // The presses that what the pads hold now calls for.
  std::vector<PressedKey> Poll(double nowMs);
  double NextDueMs() const { return repeat_.NextDueMs(); }
  size_t Count() const { return pads_.size(); }

 private:
  std::vector<SDL_GameController*> pads_;
  PadRepeat repeat_;
  bool started_ = false;
};

}  // namespace frontend
