// SDL key presses to the window's actions (see keyboard.h).
#include "frontend/sdl/keyboard.h"

namespace frontend {
namespace {

using handheld::DesktopKey;
using Kind = KeyAction::Kind;

// Decides what a key press means by a chain of tests in which the first match wins: the window's
// own keys, then the filter for repeats, then Ctrl with a letter, and last the table of plain
// keys. A press that matches nothing yields the default KeyAction.
struct DesktopRule {
  SDL_Keycode sym;
  DesktopKey key;
};
constexpr DesktopRule kDesktopKeys[] = {
    {SDLK_F10, DesktopKey::F10},     {SDLK_UP, DesktopKey::Up},         {SDLK_DOWN, DesktopKey::Down},
    {SDLK_LEFT, DesktopKey::Left},   {SDLK_RIGHT, DesktopKey::Right},   {SDLK_RETURN, DesktopKey::Enter},
    {SDLK_KP_ENTER, DesktopKey::Enter}, {SDLK_ESCAPE, DesktopKey::Escape}, {SDLK_a, DesktopKey::A},
    {SDLK_b, DesktopKey::B},         {SDLK_c, DesktopKey::C},
};

bool IsArrow(SDL_Keycode sym) { return sym == SDLK_UP || sym == SDLK_DOWN || sym == SDLK_LEFT || sym == SDLK_RIGHT; }

}  // namespace

KeyAction MapKey(SDL_Keycode sym, Uint16 mod, bool repeat) {
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
  // The window's own keys act at once, whatever the handheld does.
  if (sym == SDLK_F11 || (enter && alt)) return repeat ? KeyAction{} : KeyAction{Kind::FullScreen};
  if (sym == SDLK_F1) return KeyAction{Kind::ShowKeyMap};
  if (sym == SDLK_F12) return repeat ? KeyAction{} : KeyAction{Kind::Screenshot};
  // Of the repeats that get here, only arrows without Ctrl or Alt go on.
  if (repeat && (!IsArrow(sym) || ctrl || alt)) return KeyAction{};
  if (sym == SDLK_F10) return KeyAction{Kind::Desktop, DesktopKey::F10};
  // SDL's letter keycodes are consecutive, so Ctrl+Q gives 'a' + 16 = 'q'. This must precede the
  // next test, which drops the other Ctrl combinations.
  if (ctrl && sym >= SDLK_a && sym <= SDLK_z) return KeyAction{Kind::Ctrl, DesktopKey::F10, char('a' + (sym - SDLK_a))};
  if (ctrl || alt) return KeyAction{};
  for (const DesktopRule& rule : kDesktopKeys) {
    if (rule.sym == sym) return KeyAction{Kind::Desktop, rule.key};
  }
  return KeyAction{};
}

}  // namespace frontend
