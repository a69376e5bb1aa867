// Painting: stock brushes, BeginPaint / EndPaint and DrawText in the paint context's default font and
// colours (black text, drawn over what the background left).
#include <string>

#include "handheld/text.h"
#include "handheld/windows.h"

namespace handheld {
namespace {

// Stock objects are handed out as tagged values so that they never look like a null handle.
constexpr uintptr_t kStockTag = 0x57000;
constexpr int kStockCount = 6;  // white, light grey, grey, dark grey, black, null brush
constexpr uint16_t kStockColors[kStockCount - 1] = {kWhite, Rgb(192, 192, 192), Rgb(128, 128, 128),
                                                    Rgb(64, 64, 64), kBlack};

}  // namespace

bool BrushColor(HBRUSH brush, uint16_t* color) {
  if (brush == 0) {
    *color = kWhite;
    return true;
  }
  if (brush < kStockTag || brush >= kStockTag + kStockCount) return false;
  const uintptr_t index = brush - kStockTag;
  if (index == kStockCount - 1) return false;
  *color = kStockColors[index];
  return true;
}

}  // namespace handheld

using namespace handheld;

uintptr_t GetStockObject(int object) {
  if (object < 0 || object >= kStockCount) return 0;
  return kStockTag + static_cast<uintptr_t>(object);
}

// The window is validated here rather than in EndPaint, so that an invalidation made while painting
// is kept for the next WM_PAINT.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  if (!IsWindowAlive(window)) return nullptr;
  RepaintModalWindowsAfterDirectFrames();
  const RECT area = window->invalid;
  const bool erase = window->erase;
  window->invalid = RECT{0, 0, 0, 0};
  window->erase = false;
  HDC dc = &window->paint;
  dc->clip = ClipFor(window);
  dc->clip.bounds = Intersect(dc->clip.bounds, area);
  bool erased = true;
  if (erase) erased = SendMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
  if (paint != nullptr) {
    paint->hdc = dc;
    paint->fErase = erased ? FALSE : TRUE;
    paint->rcPaint = IsEmpty(area) ? RECT{0, 0, 0, 0} : Offset(area, -window->rect.left, -window->rect.top);
  }
  return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* /*paint*/) { return IsWindowAlive(window) ? TRUE : FALSE; }

void handheld::PaintSystemWindow(HWND window, void (*draw)(HWND window, const Clip& clip)) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  if (dc == nullptr) return;
  draw(window, dc->clip);
  EndPaint(window, &paint);
}

int DrawText(HDC dc, const WCHAR* text, int count, RECT* rect, UINT format) {
  if (dc == nullptr || text == nullptr || rect == nullptr || !IsWindowAlive(dc->window)) return 0;
  std::u16string_view view = count < 0 ? std::u16string_view(text) : std::u16string_view(text, static_cast<size_t>(count));
  const HWND window = dc->window;
  RECT screen = Offset(*rect, window->rect.left, window->rect.top);
  const int height = DrawTextBox(dc->clip, &screen, view, format, kBlack);
  if ((format & kDtCalcRect) != 0) *rect = Offset(screen, -window->rect.left, -window->rect.top);
  return height;
}
