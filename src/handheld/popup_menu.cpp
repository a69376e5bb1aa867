// The menu bar's pop-up: the menu's items in order above the bar, separators as lines. It opens with
// nothing selected; Down selects the first item, Up the last, Enter chooses the selection. It runs its
// own message loop (timer ticks keep being dispatched) until an item is chosen or it is closed; the
// chosen item's id is then posted to the menu bar's owner as WM_COMMAND, after the windows beneath
// have repainted what the menu covered: a command that draws straight into the frame buffer and
// leaves its last frame there (the results summary) is never painted over afterwards.
#include <algorithm>
#include <memory>
#include <vector>

#include "handheld/device.h"
#include "handheld/key_meaning.h"
#include "handheld/menubar.h"
#include "handheld/messages.h"
#include "handheld/shell.h"
#include "handheld/text.h"
#include "handheld/windows.h"

namespace handheld {
namespace {

constexpr int kItemHeight = 19;
constexpr int kSeparatorHeight = 7;
constexpr int kTextIndent = 18;

const uint16_t kHighlight = Rgb(0, 36, 120);
const uint16_t kSeparator = Rgb(160, 160, 160);

struct PopupItem {
  UINT id;  // 0: separator
  std::u16string text;
  RECT rect;  // client coordinates
};

struct PopupData {
  std::vector<PopupItem> items;
  int selected = -1;
  bool done = false;
  UINT chosen = 0;
};

PopupData& DataOf(HWND window) { return *static_cast<PopupData*>(window->data.get()); }

int ItemAt(const PopupData& data, int x, int y) {
  for (size_t i = 0; i < data.items.size(); ++i) {
    if (data.items[i].id != 0 && Contains(data.items[i].rect, x, y)) return static_cast<int>(i);
  }
  return -1;
}

void Select(HWND window, int index) {
  PopupData& data = DataOf(window);
  if (data.selected == index) return;
  data.selected = index;
  Invalidate(window, nullptr, false);
}

// Moves the selection to the next item in the direction, skipping separators, wrapping round.
void Step(HWND window, int direction) {
  PopupData& data = DataOf(window);
  const int count = static_cast<int>(data.items.size());
  int index = data.selected;
  for (int tries = 0; tries < count; ++tries) {
    index = index < 0 ? (direction > 0 ? 0 : count - 1) : (index + direction + count) % count;
    if (data.items[static_cast<size_t>(index)].id != 0) {
      Select(window, index);
      return;
    }
  }
}

void Choose(HWND window, int index) {
  PopupData& data = DataOf(window);
  if (index < 0) return;
  data.chosen = data.items[static_cast<size_t>(index)].id;
  data.done = true;
}

void PaintPopup(HWND window, const Clip& clip) {
  const PopupData& data = DataOf(window);
  const RECT& r = window->rect;
  FillRect(clip, r, kWhite);
  FrameRect(clip, r, kBlack);
  for (size_t i = 0; i < data.items.size(); ++i) {
    const PopupItem& item = data.items[i];
    const RECT area = Offset(item.rect, r.left, r.top);
    if (item.id == 0) {
      HorizontalLine(clip, area.left + 2, area.right - 2, area.top + kSeparatorHeight / 2, kSeparator);
      continue;
    }
    const bool selected = static_cast<int>(i) == data.selected;
    if (selected) FillRect(clip, area, kHighlight);
    const int textTop = area.top + (kItemHeight - LineHeight()) / 2;
    DrawTextLine(clip, area.left + kTextIndent, textTop, item.text, selected ? kWhite : kBlack);
  }
}

LRESULT PopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintSystemWindow(window, PaintPopup);
      return 0;
    case WM_LBUTTONDOWN:
      Select(window, ItemAt(DataOf(window), PointX(lParam), PointY(lParam)));
      return 0;
    case WM_LBUTTONUP: {
      const int x = PointX(lParam);
      const int y = PointY(lParam);
      const RECT client{0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
      if (!Contains(client, x, y)) {
        DataOf(window).done = true;  // a tap outside closes the menu
      } else {
        Choose(window, ItemAt(DataOf(window), x, y));
      }
      return 0;
    }
    case kMsgNavigate:
      switch (static_cast<NavKey>(wParam)) {
        case NavKey::Up: Step(window, -1); break;
        case NavKey::Down: Step(window, 1); break;
        case NavKey::Enter: Choose(window, DataOf(window).selected); break;
        case NavKey::Escape:
        case NavKey::OpenMenu: DataOf(window).done = true; break;
        default: break;
      }
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

std::shared_ptr<PopupData> LayOut(const PopupResource& popup, RECT* rect) {
  auto data = std::make_shared<PopupData>();
  int width = 100;
  for (size_t i = 0; i < popup.itemCount; ++i) {
    const MenuItemResource& item = popup.items[i];
    const std::u16string text = item.text ? std::u16string(item.text) : std::u16string();
    width = std::max(width, TextWidth(text) + kTextIndent * 2);
  }
  width = std::min(width, kMenuBarRect.right);
  int y = 2;
  for (size_t i = 0; i < popup.itemCount; ++i) {
    const MenuItemResource& item = popup.items[i];
    const bool separator = item.id == 0 && item.text == nullptr;
    const int height = separator ? kSeparatorHeight : kItemHeight;
    data->items.push_back({separator ? 0 : item.id, item.text ? std::u16string(item.text) : u"", RECT{1, y, width - 1, y + height}});
    y += height;
  }
  const int height = std::min(y + 2, kMenuBarRect.top - kTaskBarRect.bottom);
  *rect = RECT{0, kMenuBarRect.top - height, width, kMenuBarRect.top};
  return data;
}

}  // namespace

void RunMenuBarPopup(HWND menuBar) {
  auto bar = std::static_pointer_cast<MenuBarData>(menuBar->data);
  if (bar->menu == nullptr || bar->popupIndex >= bar->menu->popupCount || TopModalWindow() != nullptr) return;
  RECT rect{};
  auto data = LayOut(bar->menu->popups[bar->popupIndex], &rect);
  rect = Offset(rect, menuBar->rect.left, 0);

  ModalScope modal;
  bar->pressed = true;
  Invalidate(menuBar, nullptr, false);
  UpdateWindow(menuBar);
  HWND popup = NewWindow(WindowKind::PopupMenu, PopupProc, rect, menuBar, kLayerModal);
  popup->data = data;
  ShowWindowNow(popup, true);
  UpdateWindow(popup);
  while (!data->done && IsWindowAlive(popup)) {
    if (!PumpModal()) break;
  }
  DestroyWindow(popup);
  if (IsWindowAlive(menuBar)) {
    bar->pressed = false;
    Invalidate(menuBar, nullptr, false);
  }
  PaintInvalidWindowsNow();
  if (data->done && data->chosen != 0) PostMessage(bar->owner, WM_COMMAND, data->chosen, 0);
}

}  // namespace handheld
