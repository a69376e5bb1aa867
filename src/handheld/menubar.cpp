// The shell's menu bar: rows 294-319, one button with the text of the description's string that
// opens the menu's pop-up above the bar.
#include <memory>

#include "handheld/menubar.h"
#include "handheld/shell.h"
#include "handheld/text.h"
#include "handheld/windows.h"

namespace handheld {
namespace {

const uint16_t kBarFace = Rgb(214, 211, 206);
const uint16_t kBarShadow = Rgb(128, 128, 128);
const uint16_t kPressedFace = Rgb(0, 36, 120);

// The cast is unchecked: the window's data must be a MenuBarData, which SHCreateMenuBar attaches
// before it shows the window.
MenuBarData& DataOf(HWND window) { return *static_cast<MenuBarData*>(window->data.get()); }

// The input panel's keyboard button at the right end of the bar.
void DrawKeyboardGlyph(const Clip& clip, int left, int top) {
  FrameRect(clip, RECT{left, top, left + 20, top + 13}, kBlack);
  // Fifteen keys, each 2 wide and 1 high on a 3-pixel grid: the last column covers left + 15 to
  // left + 17, which leaves the same 3 pixels to the frame's outer edge as on the left.
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 5; ++col) {
      FillRect(clip, RECT{left + 3 + col * 3, top + 3 + row * 3, left + 5 + col * 3, top + 4 + row * 3}, kBlack);
    }
  }
}

void PaintMenuBar(HWND window, const Clip& clip) {
  const MenuBarData& data = DataOf(window);
  const RECT& r = window->rect;
  FillRect(clip, r, kBarFace);
  HorizontalLine(clip, r.left, r.right, r.top, kBarShadow);
  HorizontalLine(clip, r.left, r.right, r.top + 1, kWhite);
  // The button is stored relative to the bar, so it is moved by the bar's origin for drawing,
  // while MenuBarProc tests clicks against the stored rectangle directly.
  const RECT button = Offset(data.button, r.left, r.top);
  if (data.pressed) FillRect(clip, button, kPressedFace);
  const int textTop = button.top + (button.bottom - button.top - LineHeight()) / 2;
  // The text starts 6 pixels in; as the button is the text width plus 14, 8 remain on its right.
  DrawTextLine(clip, button.left + 6, textTop, data.text, data.pressed ? kWhite : kBlack);
  DrawKeyboardGlyph(clip, r.right - 26, r.top + 7);
}

}  // namespace

LRESULT MenuBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintSystemWindow(window, PaintMenuBar);
      return 0;
    case WM_LBUTTONUP:
      // Only the release point counts, in the bar's own coordinates; a release outside the button
      // does nothing.
      if (Contains(DataOf(window).button, PointX(lParam), PointY(lParam))) RunMenuBarPopup(window);
      return 0;
    case kMsgOpenMenu:
      RunMenuBarPopup(window);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace handheld

using namespace handheld;

// Everything is looked up and checked before the window is created, so a FALSE return leaves no
// window behind and hwndMB untouched.
BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
  if (info == nullptr || !IsWindowAlive(info->hwndParent)) return FALSE;
  const MenuBarResource* bar = FindMenuBarResource(info->hInstRes, info->nToolBarId);
  // Menu id, button count, then seven words per button.
  if (bar == nullptr || bar->words == nullptr || bar->wordCount < 9 || bar->words[1] < 1) return FALSE;
  const MenuResource* menu = FindMenuResource(info->hInstRes, bar->words[0]);
  const StringResource* text = FindStringResource(info->hInstRes, bar->words[6]);
  if (menu == nullptr || text == nullptr || text->text == nullptr) return FALSE;

  auto data = std::make_shared<MenuBarData>();
  data->owner = info->hwndParent;
  data->menu = menu;
  data->popupIndex = bar->words[8];
  data->command = bar->words[3];
  data->text = text->text;
  data->button = RECT{0, 2, TextWidth(data->text) + 14, kMenuBarHeight};

  HWND window = NewWindow(WindowKind::MenuBar, MenuBarProc, kMenuBarRect, info->hwndParent, kLayerBar);
  window->data = data;
  window->className = u"MenuBar";
  ShowWindowNow(window, true);
  info->hwndMB = window;
  return TRUE;
}
