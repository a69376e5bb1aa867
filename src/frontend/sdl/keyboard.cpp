// SDL key presses named in the shared key vocabulary (see keyboard.h).
#include "frontend/sdl/keyboard.h"

namespace frontend {

PressedKey FromSdl(SDL_Keycode sym, Uint16 mod, bool repeat) {
  PressedKey press;
  press.ctrl = (mod & KMOD_CTRL) != 0;
  press.alt = (mod & KMOD_ALT) != 0;
  press.repeat = repeat;
  switch (sym) {
    case SDLK_F1: press.key = WindowKey::F1; break;
    case SDLK_F10: press.key = WindowKey::F10; break;
    case SDLK_F11: press.key = WindowKey::F11; break;
    case SDLK_F12: press.key = WindowKey::F12; break;
    case SDLK_UP: press.key = WindowKey::Up; break;
    case SDLK_DOWN: press.key = WindowKey::Down; break;
    case SDLK_LEFT: press.key = WindowKey::Left; break;
    case SDLK_RIGHT: press.key = WindowKey::Right; break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: press.key = WindowKey::Enter; break;
    case SDLK_ESCAPE: press.key = WindowKey::Escape; break;
    default:
      if (sym >= SDLK_a && sym <= SDLK_z) {
        press.key = WindowKey::Letter;
        press.letter = static_cast<char>('a' + (sym - SDLK_a));
      }
      break;
  }
  return press;
}

}  // namespace frontend
