// The hardware keys' virtual-key codes, as GAPI reports them and as key-down messages carry them.
//
// The arrows use the desktop arrow codes; A, B, C and Start use 0xC1..0xC4, which no letter uses, so
// that Ctrl+A and Ctrl+Q still reach the accelerator table as the letters' own codes.
#pragma once
#include <cstdint>
#include "handheld/device.h"

namespace handheld {

constexpr int16_t kKeyUp = 0x26, kKeyDown = 0x28, kKeyLeft = 0x25, kKeyRight = 0x27;
constexpr int16_t kKeyA = 0xC1, kKeyB = 0xC2, kKeyC = 0xC3, kKeyStart = 0xC4;

int16_t KeyCode(Key key);

// The keys' part of the device (device_state.h): hardware keys reach the main window only after
// GXOpenInput.
struct KeyState {
  bool inputOpen = false;
};
bool InputOpen();

}  // namespace handheld
