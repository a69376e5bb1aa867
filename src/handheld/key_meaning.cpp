// The key table (see key_meaning.h).
#include "handheld/key_meaning.h"

namespace handheld {
namespace {

using Kind = KeyMeaning::Kind;

// The helpers fill the field their kind does not use with KeyMeaning's own default (nav OpenMenu,
// button Up), so two equal meanings also compare equal under the defaulted operator==, which looks
// at all three fields.
constexpr KeyMeaning Nothing() { return KeyMeaning{}; }
constexpr KeyMeaning Nav(NavKey nav) { return KeyMeaning{Kind::Navigate, nav, Key::Up}; }
constexpr KeyMeaning Button(Key key) { return KeyMeaning{Kind::Button, NavKey::OpenMenu, key}; }

struct KeyRule {
  Key key;
  KeyMeaning inModal;
  KeyMeaning otherwise;
};

// MeaningOf takes the first row whose key matches, so a second row for the same key would never be
// reached.
constexpr KeyRule kKeyRules[] = {
    {Key::Menu, Nav(NavKey::OpenMenu), Nav(NavKey::OpenMenu)},
    {Key::Up, Nav(NavKey::Up), Button(Key::Up)},
    {Key::Down, Nav(NavKey::Down), Button(Key::Down)},
    {Key::Left, Nav(NavKey::Left), Button(Key::Left)},
    {Key::Right, Nav(NavKey::Right), Button(Key::Right)},
    {Key::Enter, Nav(NavKey::Enter), Nothing()},
    {Key::Escape, Nav(NavKey::Escape), Button(Key::Start)},
    {Key::A, Nothing(), Button(Key::A)},
    {Key::B, Nothing(), Button(Key::B)},
    {Key::C, Nothing(), Button(Key::C)},
    {Key::Start, Nothing(), Button(Key::Start)},
};

}  // namespace

KeyMeaning MeaningOf(Key key, bool modalOpen) {
  for (const KeyRule& rule : kKeyRules) {
    if (rule.key == key) return modalOpen ? rule.inModal : rule.otherwise;
  }
  // A key without a row is ignored in both states.
  return Nothing();
}

}  // namespace handheld
