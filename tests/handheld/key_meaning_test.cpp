// What a key means, by what is open when it is delivered: the two tables, row by row.
#include <gtest/gtest.h>

#include "handheld/key_meaning.h"

namespace {

using handheld::DesktopKey;
using handheld::Key;
using handheld::KeyMeaning;
using handheld::NavKey;

constexpr KeyMeaning Nothing{};
constexpr KeyMeaning Nav(NavKey nav) { return KeyMeaning{KeyMeaning::Kind::Navigate, nav, Key::Up}; }
constexpr KeyMeaning Button(Key key) { return KeyMeaning{KeyMeaning::Kind::Button, NavKey::OpenMenu, key}; }

struct DesktopCase {
  DesktopKey key;
  KeyMeaning inModal, otherwise;
};

const DesktopCase kDesktopCases[] = {
    {DesktopKey::F10, Nav(NavKey::OpenMenu), Nav(NavKey::OpenMenu)},
    {DesktopKey::Up, Nav(NavKey::Up), Button(Key::Up)},
    {DesktopKey::Down, Nav(NavKey::Down), Button(Key::Down)},
    {DesktopKey::Left, Nav(NavKey::Left), Button(Key::Left)},
    {DesktopKey::Right, Nav(NavKey::Right), Button(Key::Right)},
    {DesktopKey::Enter, Nav(NavKey::Enter), Nothing},
    {DesktopKey::Escape, Nav(NavKey::Escape), Button(Key::Start)},
    {DesktopKey::A, Nothing, Button(Key::A)},
    {DesktopKey::B, Nothing, Button(Key::B)},
    {DesktopKey::C, Nothing, Button(Key::C)},
};

TEST(KeyMeaning, DesktopKeys) {
  for (const DesktopCase& c : kDesktopCases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    EXPECT_EQ(handheld::MeaningOf(c.key, true), c.inModal);
    EXPECT_EQ(handheld::MeaningOf(c.key, false), c.otherwise);
  }
}

struct ButtonCase {
  Key button;
  KeyMeaning inModal;
};

// The d-pad moves in an open menu, box or dialog; the other buttons are the program's.
const ButtonCase kButtonCases[] = {
    {Key::Up, Nav(NavKey::Up)},       {Key::Down, Nav(NavKey::Down)}, {Key::Left, Nav(NavKey::Left)},
    {Key::Right, Nav(NavKey::Right)}, {Key::A, Nothing},              {Key::B, Nothing},
    {Key::C, Nothing},                {Key::Start, Nothing},
};

TEST(KeyMeaning, HardwareButtons) {
  for (const ButtonCase& c : kButtonCases) {
    SCOPED_TRACE(static_cast<int>(c.button));
    EXPECT_EQ(handheld::MeaningOf(c.button, true), c.inModal);
    EXPECT_EQ(handheld::MeaningOf(c.button, false), Button(c.button));
  }
}

}  // namespace
