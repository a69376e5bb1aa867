// The front ends' key mapping, as one table for both keyboards: what a desktop key press means (the
// front end's own keys, a key for the handheld, or nothing) and that the window (SDL) and the web page
// (the DOM's KeyboardEvent.key) give every key the same meaning. Held keys repeat only as arrows.
#include <gtest/gtest.h>

#include "frontend/sdl/keyboard.h"
#include "frontend/web/dom_keys.h"

namespace {

using frontend::KeyAction;
using handheld::Key;
using Kind = KeyAction::Kind;

KeyAction Desktop(Key key) { return KeyAction{Kind::Key, key}; }
KeyAction Ctrl(char letter) { return KeyAction{Kind::Ctrl, Key::Menu, letter}; }
KeyAction Window(Kind kind) { return KeyAction{kind}; }

enum Mod { kNone = 0, kCtrl = 1, kAlt = 2, kShift = 4 };

struct Case {
  const char* what;
  SDL_Keycode sym;
  const char* dom;  // KeyboardEvent.key of the same press
  int mod;
  bool repeat;
  KeyAction action;
};

const Case kCases[] = {
    {"F10", SDLK_F10, "F10", kNone, false, Desktop(Key::Menu)},
    {"Ctrl+F10 is still F10", SDLK_F10, "F10", kCtrl, false, Desktop(Key::Menu)},
    {"up", SDLK_UP, "ArrowUp", kNone, false, Desktop(Key::Up)},
    {"down", SDLK_DOWN, "ArrowDown", kNone, false, Desktop(Key::Down)},
    {"left", SDLK_LEFT, "ArrowLeft", kNone, false, Desktop(Key::Left)},
    {"right", SDLK_RIGHT, "ArrowRight", kNone, false, Desktop(Key::Right)},
    {"a held arrow repeats", SDLK_LEFT, "ArrowLeft", kNone, true, Desktop(Key::Left)},
    {"Enter", SDLK_RETURN, "Enter", kNone, false, Desktop(Key::Enter)},
    {"keypad Enter", SDLK_KP_ENTER, "Enter", kNone, false, Desktop(Key::Enter)},
    {"a held Enter does not repeat", SDLK_RETURN, "Enter", kNone, true, KeyAction{}},
    {"Esc", SDLK_ESCAPE, "Escape", kNone, false, Desktop(Key::Escape)},
    {"A", SDLK_a, "a", kNone, false, Desktop(Key::A)},
    {"B with Shift", SDLK_b, "B", kShift, false, Desktop(Key::B)},
    {"C", SDLK_c, "c", kNone, false, Desktop(Key::C)},
    {"a held C does not repeat", SDLK_c, "c", kNone, true, KeyAction{}},
    {"Ctrl+A", SDLK_a, "a", kCtrl, false, Ctrl('a')},
    {"Ctrl+Q", SDLK_q, "q", kCtrl, false, Ctrl('q')},
    {"Ctrl+Shift+Q", SDLK_q, "Q", kCtrl | kShift, false, Ctrl('q')},
    {"a held Ctrl+Q does not repeat", SDLK_q, "q", kCtrl, true, KeyAction{}},
    {"Ctrl+arrow means nothing", SDLK_UP, "ArrowUp", kCtrl, false, KeyAction{}},
    {"Alt+A means nothing", SDLK_a, "a", kAlt, false, KeyAction{}},
    {"another letter means nothing", SDLK_x, "x", kNone, false, KeyAction{}},
    {"a digit means nothing", SDLK_1, "1", kNone, false, KeyAction{}},
    {"Ctrl+digit means nothing", SDLK_1, "1", kCtrl, false, KeyAction{}},
    {"Tab means nothing", SDLK_TAB, "Tab", kNone, false, KeyAction{}},
    {"F1", SDLK_F1, "F1", kNone, false, Window(Kind::ShowKeyMap)},
    {"F11", SDLK_F11, "F11", kNone, false, Window(Kind::FullScreen)},
    {"Alt+Enter", SDLK_RETURN, "Enter", kAlt, false, Window(Kind::FullScreen)},
    {"a held F11 does not toggle again", SDLK_F11, "F11", kNone, true, KeyAction{}},
    {"F12", SDLK_F12, "F12", kNone, false, Window(Kind::Screenshot)},
    {"a held F12 saves one shot", SDLK_F12, "F12", kNone, true, KeyAction{}},
};

Uint16 SdlMod(int mod) {
  return Uint16((mod & kCtrl ? KMOD_LCTRL : 0) | (mod & kAlt ? KMOD_LALT : 0) | (mod & kShift ? KMOD_LSHIFT : 0));
}

TEST(WindowKeys, EveryKeyOfTheWindowMapsAsTheTableSays) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(frontend::MapKey(c.sym, SdlMod(c.mod), c.repeat), c.action);
  }
}

TEST(WindowKeys, ThePageGivesEveryKeyTheWindowsMeaning) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(frontend::MapWindowKey(webpage::FromDom(c.dom, c.mod & kCtrl, c.mod & kAlt, c.repeat)), c.action);
  }
}

TEST(WindowKeys, NamesThatAreNotKeysOfTheHandheldMeanNothing) {
  // Longer names that begin like ours, dead keys, letters beyond ASCII, and nothing at all.
  for (const char* name : {"", "F", "F100", "ArrowUpper", "Dead", "Unidentified", "ä", "ab", "Enter "}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(frontend::MapWindowKey(webpage::FromDom(name, false, false, false)), KeyAction{});
  }
}

}  // namespace
