// The window's gamepads through SDL (see gamepad.h).
#include "frontend/sdl/gamepad.h"

#include <algorithm>

#include "frontend/echo.h"

namespace frontend {
namespace {

// Keeps the list of open pads in step with SDL's device events and turns what they hold into key
// presses. Start must succeed before there are pads to open; Handle then adds and removes entries
// of pads_, which owns the open controllers. Poll merges the state of the open pads into one set
// of bits and hands it to repeat_, which decides which presses are due.
struct ButtonOf {
  SDL_GameControllerButton button;
  PadControl control;
};
constexpr ButtonOf kButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadControl::Up},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadControl::Down},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadControl::Left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadControl::Right},
    {SDL_CONTROLLER_BUTTON_A, PadControl::A},
    {SDL_CONTROLLER_BUTTON_B, PadControl::B},
    {SDL_CONTROLLER_BUTTON_X, PadControl::X},
    {SDL_CONTROLLER_BUTTON_Y, PadControl::Y},
    {SDL_CONTROLLER_BUTTON_START, PadControl::Start},
    {SDL_CONTROLLER_BUTTON_BACK, PadControl::Back},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadControl::LeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadControl::RightShoulder},
};

// SDL gives -32768 to 32767, so the result runs from -1 to just under 1.
double Axis(SDL_GameController* pad, SDL_GameControllerAxis axis) {
  return SDL_GameControllerGetAxis(pad, axis) / 32768.0;
}

// SDL may give a null name, which must not reach std::string. The name comes from the device, so
// it is escaped before it is shown.
std::string NameOf(SDL_GameController* pad) {
  const char* name = SDL_GameControllerName(pad);
  return EchoText(name && *name ? name : "unnamed", kEchoWordChars);
}

}  // namespace

PadHeld HeldOf(SDL_GameController* pad) {
  PadHeld held = 0;
  for (const ButtonOf& b : kButtons)
    if (SDL_GameControllerGetButton(pad, b.button)) held |= HeldBit(b.control);
  // The stick's directions are added to the buttons' bits, so both can be held at once.
  return held | StickHeld(Axis(pad, SDL_CONTROLLER_AXIS_LEFTX), Axis(pad, SDL_CONTROLLER_AXIS_LEFTY));
}

// The controllers are closed while their subsystem is still up. started_ keeps the quit paired
// with a successful init, as SDL counts them.
Gamepads::~Gamepads() {
  for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepads::Start(std::string* error) {
  // Pads are read while the window has the focus only (SDL's default), as the keyboard is.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    if (error) *error = std::string("gamepads cannot be used: ") + SDL_GetError();
    return false;
  }
  started_ = true;
  return true;
}

// The field "which" changes meaning with the event: a device index when a device is added, an
// instance id when a controller is removed.
std::string Gamepads::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_JOYDEVICEADDED:
      // A mapped pad also comes as SDL_CONTROLLERDEVICEADDED, which opens it.
      if (SDL_IsGameController(event.jdevice.which)) return "";
      {
        const char* name = SDL_JoystickNameForIndex(event.jdevice.which);
        return "gamepad without a mapping, not used: " + EchoText(name && *name ? name : "unnamed", kEchoWordChars);
      }
    case SDL_CONTROLLERDEVICEADDED: {
      const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(event.cdevice.which);
      // A pad already open is skipped: a second entry would outlive its removal, which erases only
      // one.
      for (SDL_GameController* pad : pads_)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) return "";
      SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which);
      if (!pad) return std::string("gamepad not opened: ") + SDL_GetError();
      pads_.push_back(pad);
      return "gamepad connected: " + NameOf(pad);
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      const auto found = std::find_if(pads_.begin(), pads_.end(), [&](SDL_GameController* pad) {
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == event.cdevice.which;
      });
      // Nothing to close or tell for a pad that was never opened, for instance because opening it
      // failed.
      if (found == pads_.end()) return "";
      // The name is read before the close, after which the pointer is no longer valid.
      const std::string line = "gamepad removed: " + NameOf(*found);
      SDL_GameControllerClose(*found);
      pads_.erase(found);
      return line;
    }
    default:
      return "";
  }
}

std::vector<PressedKey> Gamepads::Poll(double nowMs) {
  PadHeld held = 0;
  // Two pads holding the same button count as one. A removed pad's bits are gone at the next call,
  // so nothing stays held after unplugging.
  for (SDL_GameController* pad : pads_) held |= HeldOf(pad);
  return repeat_.Update(held, nowMs);
}

}  // namespace frontend
