// Font loading (fontconfig + SDL2_ttf) and line drawing for the window system.
#include "handheld/text.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <mutex>

namespace handheld {
namespace {

constexpr int kFallbackCharWidth = 6;

struct Fonts {
  TTF_Font* regular = nullptr;
  TTF_Font* bold = nullptr;
};

std::string FindFontFile(FcConfig* config, const char* pattern) {
  std::string path;
  FcPattern* query = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (query == nullptr) return path;
  FcConfigSubstitute(config, query, FcMatchPattern);
  FcDefaultSubstitute(query);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, query, &result);
  if (match != nullptr) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
      path = reinterpret_cast<const char*>(file);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(query);
  return path;
}

TTF_Font* OpenFont(FcConfig* config, const char* first, const char* fallback) {
  for (const char* pattern : {first, fallback}) {
    const std::string file = FindFontFile(config, pattern);
    if (file.empty()) continue;
    TTF_Font* font = TTF_OpenFont(file.c_str(), kFontPixels);
    if (font != nullptr) {
      TTF_SetFontHinting(font, TTF_HINTING_NORMAL);
      TTF_SetFontKerning(font, 1);
      return font;
    }
  }
  return nullptr;
}

// Opened once, on first use, and kept for the life of the process.
const Fonts& LoadedFonts() {
  static Fonts fonts;
  static std::once_flag once;
  std::call_once(once, [] {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) return;
    // A configuration of our own, dropped after the look-up, rather than fontconfig's process-wide one.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return;
    fonts.regular = OpenFont(config, "DejaVu Sans", "sans-serif");
    fonts.bold = OpenFont(config, "DejaVu Sans:bold", "sans-serif:bold");
    if (fonts.bold == nullptr) fonts.bold = fonts.regular;
    FcConfigDestroy(config);
  });
  return fonts;
}

TTF_Font* FontFor(FontWeight weight) {
  const Fonts& fonts = LoadedFonts();
  return weight == FontWeight::Bold ? fonts.bold : fonts.regular;
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

bool FontAvailable() { return FontFor(FontWeight::Regular) != nullptr; }

int TextWidth(std::u16string_view text, FontWeight weight) {
  TTF_Font* font = FontFor(weight);
  if (text.empty()) return 0;
  if (font == nullptr) return static_cast<int>(text.size()) * kFallbackCharWidth;
  int width = 0;
  int height = 0;
  if (TTF_SizeUTF8(font, ToUtf8(text).c_str(), &width, &height) != 0) return 0;
  return width;
}

int LineHeight(FontWeight weight) {
  TTF_Font* font = FontFor(weight);
  return font == nullptr ? kFontPixels + 2 : TTF_FontLineSkip(font);
}

void DrawTextLine(const Clip& clip, int x, int y, std::u16string_view text, uint16_t color, FontWeight weight) {
  TTF_Font* font = FontFor(weight);
  if (font == nullptr || text.empty()) return;
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, ToUtf8(text).c_str(), white);
  if (rendered == nullptr) return;
  // Blended text comes as 32-bit ARGB; only the coverage (alpha) is used.
  if (SDL_MUSTLOCK(rendered)) SDL_LockSurface(rendered);
  const auto* base = static_cast<const uint8_t*>(rendered->pixels);
  for (int row = 0; row < rendered->h; ++row) {
    const auto* line = reinterpret_cast<const uint32_t*>(base + static_cast<ptrdiff_t>(row) * rendered->pitch);
    for (int col = 0; col < rendered->w; ++col) {
      BlendPixel(clip, x + col, y + row, color, (line[col] >> 24) & 0xFF);
    }
  }
  if (SDL_MUSTLOCK(rendered)) SDL_UnlockSurface(rendered);
  SDL_FreeSurface(rendered);
}

std::vector<std::u16string> WrapText(std::u16string_view text, int width, FontWeight weight) {
  std::vector<std::u16string> lines;
  size_t paragraphStart = 0;
  while (paragraphStart <= text.size()) {
    size_t paragraphEnd = text.find(u'\n', paragraphStart);
    if (paragraphEnd == std::u16string_view::npos) paragraphEnd = text.size();
    std::u16string_view paragraph = text.substr(paragraphStart, paragraphEnd - paragraphStart);
    if (!paragraph.empty() && paragraph.back() == u'\r') paragraph.remove_suffix(1);
    std::u16string line;
    size_t pos = 0;
    while (pos < paragraph.size()) {
      size_t wordEnd = paragraph.find(u' ', pos);
      if (wordEnd == std::u16string_view::npos) wordEnd = paragraph.size();
      const std::u16string_view word = paragraph.substr(pos, wordEnd - pos);
      std::u16string candidate = line.empty() ? std::u16string(word) : line + u' ' + std::u16string(word);
      if (!line.empty() && TextWidth(candidate, weight) > width) {
        lines.push_back(line);
        line = std::u16string(word);
      } else {
        line = std::move(candidate);
      }
      pos = wordEnd + 1;
    }
    lines.push_back(line);
    paragraphStart = paragraphEnd + 1;
  }
  return lines;
}

}  // namespace handheld

namespace handheld {

int DrawTextBox(const Clip& clip, RECT* rect, std::u16string_view text, UINT format, uint16_t color, FontWeight weight) {
  std::u16string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && (format & kDtNoPrefix) == 0) {
      if (i + 1 < text.size() && text[i + 1] == u'&') {
        shown += u'&';
        ++i;
      }
      continue;
    }
    shown += text[i];
  }
  const int width = rect->right - rect->left;
  std::vector<std::u16string> lines;
  if ((format & kDtSingleLine) != 0) {
    std::u16string line;
    for (char16_t c : shown) line += (c == u'\n' || c == u'\r') ? u' ' : c;
    lines.push_back(line);
  } else if ((format & kDtWordBreak) != 0) {
    lines = WrapText(shown, width, weight);
  } else {
    lines = WrapText(shown, 1 << 30, weight);
  }
  const int lineHeight = LineHeight(weight);
  const int height = lineHeight * static_cast<int>(lines.size());
  if ((format & kDtCalcRect) != 0) {
    int widest = 0;
    for (const auto& line : lines) widest = std::max(widest, TextWidth(line, weight));
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  int y = rect->top;
  if ((format & kDtSingleLine) != 0 && (format & kDtVCenter) != 0) {
    y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
  } else if ((format & kDtSingleLine) != 0 && (format & kDtBottom) != 0) {
    y = rect->bottom - lineHeight;
  }
  Clip boxClip = clip;
  if ((format & kDtNoClip) == 0) boxClip.bounds = Intersect(clip.bounds, *rect);
  for (const auto& line : lines) {
    const int lineWidth = TextWidth(line, weight);
    int x = rect->left;
    if ((format & kDtCenter) != 0) {
      x = rect->left + (width - lineWidth) / 2;
    } else if ((format & kDtRight) != 0) {
      x = rect->right - lineWidth;
    }
    DrawTextLine(boxClip, x, y, line, color, weight);
    y += lineHeight;
  }
  return height;
}

void DrawPushButton(const Clip& clip, const RECT& rect, std::u16string_view text, FontWeight weight) {
  FillRect(clip, rect, Rgb(214, 211, 206));
  HorizontalLine(clip, rect.left, rect.right, rect.top + 1, kWhite);
  HorizontalLine(clip, rect.left, rect.right, rect.bottom - 2, Rgb(128, 128, 128));
  FrameRect(clip, rect, kBlack);
  RECT textRect = rect;
  DrawTextBox(clip, &textRect, text, kDtCenter | kDtVCenter | kDtSingleLine | kDtNoPrefix, kBlack, weight);
}

}  // namespace handheld
