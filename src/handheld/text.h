// Text of the window system: a proportional sans font at 11 pixels that the device carries in
// \Windows\Fonts (QuorvaneSans.qbf and QuorvaneSans-Bold.qbf, bitmap fonts made from DejaVu Sans; see
// font.h), read through the device's file mapping and blended into the frame buffer. No host font or
// library takes part, so the same text gives the same pixels on every host.
//
// Contract: texts are UTF-16 at this boundary; coordinates are screen pixels; (x, y) is the top-left
// of the line box, LineHeight() tall. The fonts are read the first time text is measured or drawn
// after the device root changed (at start-up, the task bar's first drawing). When one weight is
// missing or malformed the other stands in; when both are, a stand-in font draws every character
// as a box 6 pixels wide (a space as a gap), so layouts hold and the person sees where texts are,
// and one warning line goes to stderr. Safe to call from any thread.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "handheld/canvas.h"
#include "handheld/font.h"
#include "platform/wince.h"

namespace handheld {

enum class FontWeight { Regular, Bold };
constexpr int kFontPixels = 11;

// True when the device's own font is in use (not the boxes).
bool FontAvailable();
int TextWidth(std::u16string_view text, FontWeight weight = FontWeight::Regular);
int LineHeight(FontWeight weight = FontWeight::Regular);
void DrawTextLine(const Clip& clip, int x, int y, std::u16string_view text, uint16_t color,
                  FontWeight weight = FontWeight::Regular);
// Hands out the text's inked pixels as DrawTextLine would blend them, for drawing text elsewhere
// than on the handheld's screen (the desktop's key-map overlay).
void RasterizeTextLine(int x, int y, std::u16string_view text, FontWeight weight, const CoveragePaint& paint);
// Breaks at spaces and at line ends so that each line fits `width`; a word wider than the width
// stands alone on its line (and is clipped when drawn).
std::vector<std::u16string> WrapText(std::u16string_view text, int width, FontWeight weight = FontWeight::Regular);

// Text-drawing format bits (DrawText's).
constexpr UINT kDtCenter = 0x01, kDtRight = 0x02, kDtVCenter = 0x04, kDtBottom = 0x08, kDtWordBreak = 0x10,
               kDtSingleLine = 0x20, kDtNoClip = 0x100, kDtCalcRect = 0x400, kDtNoPrefix = 0x800;

// Lays a text out in a screen rectangle by the format bits and draws it (clipped to the rectangle
// unless kDtNoClip; kDtCalcRect only measures and sets rect's right and bottom). '&' marks a
// mnemonic and is dropped ("&&" is one '&') unless kDtNoPrefix. Returns the height of the text.
int DrawTextBox(const Clip& clip, RECT* rect, std::u16string_view text, UINT format, uint16_t color,
                FontWeight weight = FontWeight::Regular);

// A push button: grey face with a light top and a dark bottom edge, black frame, centred text.
void DrawPushButton(const Clip& clip, const RECT& rect, std::u16string_view text,
                    FontWeight weight = FontWeight::Regular);

}  // namespace handheld
