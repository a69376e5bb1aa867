// The F1 key map over the screen: a dark veil over the whole viewport and the map in two columns,
// drawn into the window at its own resolution (the handheld's screen is left alone), in the
// desktop's sans font found through fontconfig. Main thread only.
#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include "frontend/sdl/present.h"

namespace frontend {

class KeyMapOverlay {
 public:
  explicit KeyMapOverlay(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~KeyMapOverlay();
  KeyMapOverlay(const KeyMapOverlay&) = delete;
  KeyMapOverlay& operator=(const KeyMapOverlay&) = delete;

  // Draws the map over `view` (output pixels of the window).
  void Draw(const Viewport& view);

 private:
  SDL_Renderer* renderer_;
  Viewport view_;
  bool overlayTried_ = false;
  TTF_Font* font_ = nullptr;
  int fontSize_ = 0;
  SDL_Texture* overlay_ = nullptr;
  int overlayWidth_ = 0;  // the viewport width the overlay was drawn for
};

}  // namespace frontend
