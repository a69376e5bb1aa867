// Pressed keys to the front end's actions (see window_keys.h).
#include "frontend/window_keys.h"

namespace frontend {
namespace {

using handheld::Key;
using Kind = KeyAction::Kind;

bool IsArrow(WindowKey key) {
  return key == WindowKey::Up || key == WindowKey::Down || key == WindowKey::Left || key == WindowKey::Right;
}

}  // namespace

// The tests run from most to least specific, and the first match wins: Alt+Enter has to be caught
// before the check that drops other Alt presses.
KeyAction MapWindowKey(const PressedKey& press) {
  const WindowKey key = press.key;
  // The front end's own keys act at once, whatever the handheld does.
  if (key == WindowKey::F11 || (key == WindowKey::Enter && press.alt))
    return press.repeat ? KeyAction{} : KeyAction{Kind::FullScreen};
  if (key == WindowKey::F1) return KeyAction{Kind::ShowKeyMap};
  if (key == WindowKey::F12) return press.repeat ? KeyAction{} : KeyAction{Kind::Screenshot};
  // A repeat survives only for a plain arrow; a held F10, Enter, Escape or letter, or an arrow
  // with Ctrl or Alt, ends here.
  if (press.repeat && (!IsArrow(key) || press.ctrl || press.alt)) return KeyAction{};
  // Tested ahead of the modifiers, so F10 opens the menu with Ctrl or Alt down too.
  if (key == WindowKey::F10) return KeyAction{Kind::Key, Key::Menu};
  const bool letter = key == WindowKey::Letter && press.letter >= 'a' && press.letter <= 'z';
  // Ctrl wins over Alt, so Ctrl+Alt+C is still Ctrl with 'c'. Key::Menu only repeats the field's
  // default; the letter carries the meaning.
  if (press.ctrl && letter) return KeyAction{Kind::Ctrl, Key::Menu, press.letter};
  // Otherwise Alt+A would reach the switch and press A.
  if (press.ctrl || press.alt) return KeyAction{};
  switch (key) {
    case WindowKey::Up: return KeyAction{Kind::Key, Key::Up};
    case WindowKey::Down: return KeyAction{Kind::Key, Key::Down};
    case WindowKey::Left: return KeyAction{Kind::Key, Key::Left};
    case WindowKey::Right: return KeyAction{Kind::Key, Key::Right};
    case WindowKey::Enter: return KeyAction{Kind::Key, Key::Enter};
    case WindowKey::Escape: return KeyAction{Kind::Key, Key::Escape};
    case WindowKey::Letter:
      if (press.letter == 'a') return KeyAction{Kind::Key, Key::A};
      if (press.letter == 'b') return KeyAction{Kind::Key, Key::B};
      if (press.letter == 'c') return KeyAction{Kind::Key, Key::C};
      return KeyAction{};
    default: return KeyAction{};
  }
}

}  // namespace frontend
