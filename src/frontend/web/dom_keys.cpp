// KeyboardEvent.key values to the shared key names (see dom_keys.h).
#include "frontend/web/dom_keys.h"

namespace webpage {
namespace {

using frontend::WindowKey;

struct Named {
  std::string_view name;
  WindowKey key;
};
constexpr Named kNamed[] = {
    {"F1", WindowKey::F1},       {"F10", WindowKey::F10},         {"F11", WindowKey::F11},
    {"F12", WindowKey::F12},     {"ArrowUp", WindowKey::Up},      {"ArrowDown", WindowKey::Down},
    {"ArrowLeft", WindowKey::Left}, {"ArrowRight", WindowKey::Right}, {"Enter", WindowKey::Enter},
    {"Escape", WindowKey::Escape},
};

}  // namespace

frontend::PressedKey FromDom(std::string_view key, bool ctrl, bool alt, bool repeat) {
  frontend::PressedKey press;
  press.ctrl = ctrl;
  press.alt = alt;
  press.repeat = repeat;
  for (const Named& named : kNamed) {
    if (named.name == key) {
      press.key = named.key;
      return press;
    }
  }
  // A letter, whatever Shift or Caps Lock made of it: SDL names both 'a'.
  if (key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= 'A' && key[0] <= 'Z'))) {
    press.key = WindowKey::Letter;
    press.letter = static_cast<char>(key[0] | 0x20);
  }
  return press;
}

}  // namespace webpage
