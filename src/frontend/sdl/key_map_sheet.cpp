// The key map's sheet; see key_map_sheet.h.
#include "frontend/sdl/key_map_sheet.h"

#include <algorithm>

#include "handheld/device.h"
#include "handheld/text.h"

namespace frontend {
namespace {

// Draws the key map in two passes: the first places each piece of text and moves y down, the
// second paints the pieces. The sheet's height depends on how the actions wrap, so the pixels can
// only be allocated between the two.
constexpr int kMargin = 6;
constexpr int kGap = 8;  // between the keys and what they do
constexpr uint32_t kTitleColour = 0xFFFFFF, kKeyColour = 0xFFE080, kActionColour = 0xFFFFFF, kHintColour = 0xA0A0A0;

// Each byte becomes one UTF-16 unit without decoding UTF-8, so the entries have to be plain ASCII.
std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

struct PlacedText {
  std::u16string text;
  int x, y;
  uint32_t rgb;
  handheld::FontWeight weight;
};

}  // namespace

KeyMapSheet DrawKeyMapSheet(const std::vector<KeyMapEntry>& entries) {
  using handheld::FontWeight;
  const int lineHeight = handheld::LineHeight();
  int keyWidth = 0;
  for (const KeyMapEntry& entry : entries) keyWidth = std::max(keyWidth, handheld::TextWidth(Widen(entry.keys)));
  const int actionLeft = kMargin + keyWidth + kGap;
  // At least 1, so that very wide keys cannot give the wrapping a zero or negative width.
  const int actionWidth = std::max(1, handheld::kScreenWidth - kMargin - actionLeft);

  std::vector<PlacedText> texts{{u"Keys", kMargin, kMargin, kTitleColour, FontWeight::Bold}};
  int y = kMargin + lineHeight * 3 / 2;
  for (const KeyMapEntry& entry : entries) {
    texts.push_back({Widen(entry.keys), kMargin, y, kKeyColour, FontWeight::Regular});
    // Only the action's parts move y, so the keys stand beside the first part; an action of two
    // parts puts the next row two lines lower.
    for (std::u16string& part : handheld::WrapText(Widen(entry.action), actionWidth)) {
      texts.push_back({std::move(part), actionLeft, y, kActionColour, FontWeight::Regular});
      y += lineHeight;
    }
  }
  y += lineHeight / 2;
  texts.push_back({u"Press any key to go back", kMargin, y, kHintColour, FontWeight::Regular});

  KeyMapSheet sheet;
  sheet.width = handheld::kScreenWidth;
  sheet.height = y + lineHeight + kMargin;
  sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height, 0);
  for (const PlacedText& t : texts) {
    handheld::RasterizeTextLine(t.x, t.y, t.text, t.weight, [&](int x, int py, unsigned coverage) {
      if (x < 0 || py < 0 || x >= sheet.width || py >= sheet.height) return;
      uint32_t& pixel = sheet.pixels[static_cast<size_t>(py) * sheet.width + x];
      // Coverage becomes the alpha. Where glyphs overlap the larger one stays: 0x40 under 0xC0
      // gives 0xC0, so a faint edge does not thin a solid stroke.
      pixel = std::max(pixel >> 24, uint32_t{coverage}) << 24 | t.rgb;
    });
  }
  return sheet;
}

}  // namespace frontend
