// The F1 key map (see overlay.h).
#include "frontend/sdl/overlay.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/sdl/key_map.h"

namespace frontend {
namespace {

// The key map's font: the desktop's sans font through fontconfig ("" when there is none).
std::string FindOverlayFont() {
  std::string file;
  if (!FcInit()) return file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
  if (!pattern) return file;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* path = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
    file = reinterpret_cast<const char*>(path);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return file;
}

}  // namespace

KeyMapOverlay::~KeyMapOverlay() {
  if (overlay_) SDL_DestroyTexture(overlay_);
  if (font_) TTF_CloseFont(font_);
}

// The key map over the screen: a dark veil over the whole viewport and the map in two columns, drawn
// into the window at its own resolution (the handheld's screen is left alone).
void KeyMapOverlay::Draw(const Viewport& view) {
  view_ = view;
  if (!overlayTried_) {
    overlayTried_ = true;
    std::string file = FindOverlayFont();
    if (file.empty()) std::fprintf(stderr, "quorvane: no font for the key map; it is:\n%s", KeyMapText());
    font_ = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), 12);
    fontSize_ = 12;
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 236);
  SDL_Rect veil{view_.x, view_.y, view_.width, view_.height};
  SDL_RenderFillRect(renderer_, &veil);
  if (!font_) return;

  if (!overlay_ || overlayWidth_ != view_.width) {
    if (overlay_) SDL_DestroyTexture(overlay_);
    overlay_ = nullptr;
    overlayWidth_ = view_.width;
    // Split the map into lines of two columns once per size; pick the largest font that fits.
    const std::vector<KeyLine> lines = KeyMapLines();
    int margin = std::max(4, view_.width / 40);
    int size = std::max(6, view_.height / int(lines.size() * 2 + 4));
    int keyWidth = 0, textWidth = 0, gap = 0;
    for (; size >= 6; --size) {
      TTF_SetFontSize(font_, size);
      keyWidth = textWidth = 0;
      for (const KeyLine& line : lines) {
        int w = 0, h = 0;
        TTF_SizeUTF8(font_, line.keys.c_str(), &w, &h);
        keyWidth = std::max(keyWidth, w);
        TTF_SizeUTF8(font_, line.action.c_str(), &w, &h);
        textWidth = std::max(textWidth, w);
      }
      gap = size;
      if (keyWidth + gap + textWidth + 2 * margin <= view_.width) break;
    }
    int lineHeight = TTF_FontLineSkip(font_);
    int height = lineHeight * int(lines.size() + 3);  // title, lines, gap, footer
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, keyWidth + gap + textWidth, height, 32,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (!sheet) return;
    SDL_FillRect(sheet, nullptr, 0);
    auto put = [&](const std::string& text, int x, int y, SDL_Color colour) {
      if (text.empty()) return;
      SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font_, text.c_str(), colour);
      if (!glyphs) return;
      SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
      SDL_Rect at{x, y, glyphs->w, glyphs->h};
      SDL_BlitSurface(glyphs, nullptr, sheet, &at);
      SDL_FreeSurface(glyphs);
    };
    put("Keys", 0, 0, SDL_Color{255, 255, 255, 255});
    for (size_t i = 0; i < lines.size(); ++i) {
      int y = lineHeight * int(i + 1) + lineHeight / 2;
      put(lines[i].keys, 0, y, SDL_Color{255, 224, 128, 255});
      put(lines[i].action, keyWidth + gap, y, SDL_Color{255, 255, 255, 255});
    }
    put("Press any key to go back", 0, lineHeight * int(lines.size() + 1) + lineHeight / 2,
        SDL_Color{160, 160, 160, 255});
    overlay_ = SDL_CreateTextureFromSurface(renderer_, sheet);
    SDL_FreeSurface(sheet);
    if (overlay_) SDL_SetTextureBlendMode(overlay_, SDL_BLENDMODE_BLEND);
  }
  if (!overlay_) return;
  int w = 0, h = 0;
  SDL_QueryTexture(overlay_, nullptr, nullptr, &w, &h);
  SDL_Rect at{view_.x + (view_.width - w) / 2, view_.y + std::max(0, (view_.height - h) / 2), w, h};
  SDL_RenderCopy(renderer_, overlay_, nullptr, &at);
}

}  // namespace frontend
