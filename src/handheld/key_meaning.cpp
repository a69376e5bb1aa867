// The two key tables (see key_meaning.h for them side by side).
#include "handheld/key_meaning.h"

namespace handheld {
namespace {

using Kind = KeyMeaning::Kind;

constexpr KeyMeaning Nothing() { return KeyMeaning{}; }
constexpr KeyMeaning Nav(NavKey nav) { return KeyMeaning{Kind::Navigate, nav, Key::Up}; }
constexpr KeyMeaning Button(Key key) { return KeyMeaning{Kind::Button, NavKey::OpenMenu, key}; }

struct DesktopRule {
  DesktopKey key;
  KeyMeaning inModal;
  KeyMeaning otherwise;
};

constexpr DesktopRule kDesktopRules[] = {
    {DesktopKey::F10, Nav(NavKey::OpenMenu), Nav(NavKey::OpenMenu)},
    {DesktopKey::Up, Nav(NavKey::Up), Button(Key::Up)},
    {DesktopKey::Down, Nav(NavKey::Down), Button(Key::Down)},
    {DesktopKey::Left, Nav(NavKey::Left), Button(Key::Left)},
    {DesktopKey::Right, Nav(NavKey::Right), Button(Key::Right)},
    {DesktopKey::Enter, Nav(NavKey::Enter), Nothing()},
    {DesktopKey::Escape, Nav(NavKey::Escape), Button(Key::Start)},
    {DesktopKey::A, Nothing(), Button(Key::A)},
    {DesktopKey::B, Nothing(), Button(Key::B)},
    {DesktopKey::C, Nothing(), Button(Key::C)},
};

struct ButtonRule {
  Key button;
  KeyMeaning inModal;
};

constexpr ButtonRule kButtonRules[] = {
    {Key::Up, Nav(NavKey::Up)},       {Key::Down, Nav(NavKey::Down)}, {Key::Left, Nav(NavKey::Left)},
    {Key::Right, Nav(NavKey::Right)}, {Key::A, Nothing()},            {Key::B, Nothing()},
    {Key::C, Nothing()},              {Key::Start, Nothing()},
};

}  // namespace

KeyMeaning MeaningOf(DesktopKey key, bool modalOpen) {
  for (const DesktopRule& rule : kDesktopRules) {
    if (rule.key == key) return modalOpen ? rule.inModal : rule.otherwise;
  }
  return Nothing();
}

KeyMeaning MeaningOf(Key button, bool modalOpen) {
  if (!modalOpen) return Button(button);
  for (const ButtonRule& rule : kButtonRules) {
    if (rule.button == button) return rule.inModal;
  }
  return Nothing();
}

}  // namespace handheld
