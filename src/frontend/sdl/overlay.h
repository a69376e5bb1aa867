// The F1 key map over the screen: a dark veil over the whole viewport and the map in two columns,
// drawn with the handheld's own font into a sheet as wide as its screen (key_map_sheet.h) and scaled
// like it (the screen's pixels are left alone). Main thread only.
#pragma once
#include <SDL.h>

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
  SDL_Texture* overlay_ = nullptr;
};

}  // namespace frontend
