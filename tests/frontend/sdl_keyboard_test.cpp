// The window's key mapping, as a table: which desktop key press is the window's own, which goes on to
// the handheld (and as what), and which means nothing. Held keys repeat only as arrows.
#include <gtest/gtest.h>

#include "frontend/sdl/keyboard.h"

namespace {

using frontend::KeyAction;
using handheld::DesktopKey;
using Kind = KeyAction::Kind;

KeyAction Desktop(DesktopKey key) { return KeyAction{Kind::Desktop, key}; }
// The key comes before the letter in the braces, so one must be given: F10 for every letter,
// whichever key was pressed.
KeyAction Ctrl(char letter) { return KeyAction{Kind::Ctrl, DesktopKey::F10, letter}; }
// The window's own actions are told apart by kind alone; key and letter keep their defaults.
KeyAction Window(Kind kind) { return KeyAction{kind}; }

struct Case {
  const char* what;
  SDL_Keycode sym;
  // SDL modifier flags, 0 for none held.
  Uint16 mod;
  // True when the press comes from a key being held down, not from a new stroke.
  bool repeat;
  // An empty KeyAction{} is the answer for a press that means nothing.
  KeyAction action;
};

// Rows for one key differ in modifier or repeat, to show which of them decides. SDLK_RETURN gives
// Enter when plain, nothing when held and FullScreen with Alt. Ctrl leaves F10 as it is but takes
// the meaning from an arrow, and Shift does not keep B from being B.
const Case kCases[] = {
    {"F10", SDLK_F10, 0, false, Desktop(DesktopKey::F10)},
    {"Ctrl+F10 is still F10", SDLK_F10, KMOD_LCTRL, false, Desktop(DesktopKey::F10)},
    {"up", SDLK_UP, 0, false, Desktop(DesktopKey::Up)},
    {"down", SDLK_DOWN, 0, false, Desktop(DesktopKey::Down)},
    {"left", SDLK_LEFT, 0, false, Desktop(DesktopKey::Left)},
    {"right", SDLK_RIGHT, 0, false, Desktop(DesktopKey::Right)},
    {"a held arrow repeats", SDLK_LEFT, 0, true, Desktop(DesktopKey::Left)},
    {"Enter", SDLK_RETURN, 0, false, Desktop(DesktopKey::Enter)},
    {"keypad Enter", SDLK_KP_ENTER, 0, false, Desktop(DesktopKey::Enter)},
    {"a held Enter does not repeat", SDLK_RETURN, 0, true, KeyAction{}},
    {"Esc", SDLK_ESCAPE, 0, false, Desktop(DesktopKey::Escape)},
    {"A", SDLK_a, 0, false, Desktop(DesktopKey::A)},
    {"B", SDLK_b, KMOD_SHIFT, false, Desktop(DesktopKey::B)},
    {"C", SDLK_c, 0, false, Desktop(DesktopKey::C)},
    {"a held C does not repeat", SDLK_c, 0, true, KeyAction{}},
    {"Ctrl+A", SDLK_a, KMOD_LCTRL, false, Ctrl('a')},
    {"Ctrl+Q", SDLK_q, KMOD_RCTRL, false, Ctrl('q')},
    {"a held Ctrl+Q does not repeat", SDLK_q, KMOD_LCTRL, true, KeyAction{}},
    {"Ctrl+arrow means nothing", SDLK_UP, KMOD_LCTRL, false, KeyAction{}},
    {"Alt+A means nothing", SDLK_a, KMOD_LALT, false, KeyAction{}},
    {"another letter means nothing", SDLK_x, 0, false, KeyAction{}},
    {"F1", SDLK_F1, 0, false, Window(Kind::ShowKeyMap)},
    {"F11", SDLK_F11, 0, false, Window(Kind::FullScreen)},
    {"Alt+Enter", SDLK_RETURN, KMOD_LALT, false, Window(Kind::FullScreen)},
    {"a held F11 does not toggle again", SDLK_F11, 0, true, KeyAction{}},
    {"F12", SDLK_F12, 0, false, Window(Kind::Screenshot)},
    {"a held F12 saves one shot", SDLK_F12, 0, true, KeyAction{}},
};

// A new key or modifier rule needs only a new row in the table.
TEST(SdlKeyboard, EveryKeyMapsAsTheTableSays) {
  for (const Case& c : kCases) {
    // Names the row in a failure message, since every row fails at the same line.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(frontend::MapKey(c.sym, c.mod, c.repeat), c.action);
  }
}

}  // namespace
