// GAPI's key half: GXOpenInput and GXGetDefaultKeys.
#include "handheld/keys.h"

#include <atomic>

#include "platform/gapi.h"

namespace handheld {
namespace {
std::atomic<bool> inputOpen{false};
}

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
  }
  return 0;
}

void ResetKeys() { inputOpen = false; }
bool InputOpen() { return inputOpen; }

}  // namespace handheld

int GXOpenInput() {
  handheld::ResetKeys();
  handheld::inputOpen = true;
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
