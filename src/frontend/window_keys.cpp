// Pressed keys to the front end's actions (see window_keys.h).
#include "frontend/window_keys.h"

namespace frontend {
namespace {

using handheld::DesktopKey;
using Kind = KeyAction::Kind;

bool IsArrow(WindowKey key) {
  return key == WindowKey::Up || key == WindowKey::Down || key == WindowKey::Left || key == WindowKey::Right;
}

}  // namespace

KeyAction MapWindowKey(const PressedKey& press) {
  const WindowKey key = press.key;
  // The front end's own keys act at once, whatever the handheld does.
  if (key == WindowKey::F11 || (key == WindowKey::Enter && press.alt))
    return press.repeat ? KeyAction{} : KeyAction{Kind::FullScreen};
  if (key == WindowKey::F1) return KeyAction{Kind::ShowKeyMap};
  if (key == WindowKey::F12) return press.repeat ? KeyAction{} : KeyAction{Kind::Screenshot};
  if (press.repeat && (!IsArrow(key) || press.ctrl || press.alt)) return KeyAction{};
  if (key == WindowKey::F10) return KeyAction{Kind::Desktop, DesktopKey::F10};
  const bool letter = key == WindowKey::Letter && press.letter >= 'a' && press.letter <= 'z';
  if (press.ctrl && letter) return KeyAction{Kind::Ctrl, DesktopKey::F10, press.letter};
  if (press.ctrl || press.alt) return KeyAction{};
  switch (key) {
    case WindowKey::Up: return KeyAction{Kind::Desktop, DesktopKey::Up};
    case WindowKey::Down: return KeyAction{Kind::Desktop, DesktopKey::Down};
    case WindowKey::Left: return KeyAction{Kind::Desktop, DesktopKey::Left};
    case WindowKey::Right: return KeyAction{Kind::Desktop, DesktopKey::Right};
    case WindowKey::Enter: return KeyAction{Kind::Desktop, DesktopKey::Enter};
    case WindowKey::Escape: return KeyAction{Kind::Desktop, DesktopKey::Escape};
    case WindowKey::Letter:
      if (press.letter == 'a') return KeyAction{Kind::Desktop, DesktopKey::A};
      if (press.letter == 'b') return KeyAction{Kind::Desktop, DesktopKey::B};
      if (press.letter == 'c') return KeyAction{Kind::Desktop, DesktopKey::C};
      return KeyAction{};
    default: return KeyAction{};
  }
}

}  // namespace frontend
