// GAPI's key half: GXOpenInput and GXGetDefaultKeys.
#include "handheld/keys.h"

#include "handheld/device_state.h"
#include "platform/gapi.h"

namespace handheld {

int16_t KeyCode(Key key) {
  switch (key) {
    case Key::Up: return kKeyUp;
    case Key::Down: return kKeyDown;
    case Key::Left: return kKeyLeft;
    case Key::Right: return kKeyRight;
    case Key::A: return kKeyA;
    case Key::B: return kKeyB;
    case Key::C: return kKeyC;
    case Key::Start: return kKeyStart;
    case Key::Menu:
    case Key::Enter:
    case Key::Escape: break;  // not hardware keys
  }
  return 0;
}

bool InputOpen() { return Dev().keys.inputOpen; }

}  // namespace handheld

int GXOpenInput() {
  handheld::Dev().keys.inputOpen = true;
  return 1;
}

// Every orientation gets the same codes: the profiles change the memory layout, never the keys.
GXKeyList GXGetDefaultKeys(int /*orientation*/) {
  using namespace handheld;
  GXKeyList keys{};
  keys.upKey = kKeyUp;
  keys.downKey = kKeyDown;
  keys.leftKey = kKeyLeft;
  keys.rightKey = kKeyRight;
  keys.aKey = kKeyA;
  keys.bKey = kKeyB;
  keys.cKey = kKeyC;
  keys.startKey = kKeyStart;
  return keys;
}
