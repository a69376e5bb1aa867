// The F1 key map (see overlay.h).
#include "frontend/sdl/overlay.h"

#include <algorithm>

#include "frontend/key_map.h"
#include "frontend/sdl/key_map_sheet.h"

namespace frontend {

KeyMapOverlay::~KeyMapOverlay() {
  if (overlay_) SDL_DestroyTexture(overlay_);
}

void KeyMapOverlay::Draw(const Viewport& view) {
  view_ = view;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 236);
  SDL_Rect veil{view_.x, view_.y, view_.width, view_.height};
  SDL_RenderFillRect(renderer_, &veil);
  if (!overlay_) {
    const KeyMapSheet sheet = DrawKeyMapSheet(KeyMapLines());
    overlay_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, sheet.width, sheet.height);
    if (!overlay_) return;
    SDL_UpdateTexture(overlay_, nullptr, sheet.pixels.data(), sheet.width * 4);
    SDL_SetTextureBlendMode(overlay_, SDL_BLENDMODE_BLEND);
  }
  int w = 0, h = 0;
  SDL_QueryTexture(overlay_, nullptr, nullptr, &w, &h);
  // The sheet is as wide as the screen: at the screen's scale, unless it is taller than the picture
  // (turned for a landscape screen), when it shrinks to the picture's height.
  w = std::max(1, w);
  h = std::max(1, h);
  int width = view_.scale > 0 ? w * view_.scale : view_.width;
  int height = h * width / w;
  if (height > view_.height) {
    height = view_.height;
    width = w * height / h;
  }
  SDL_Rect at{view_.x + (view_.width - width) / 2, view_.y + std::max(0, (view_.height - height) / 2), width, height};
  SDL_RenderCopy(renderer_, overlay_, nullptr, &at);
}

}  // namespace frontend
