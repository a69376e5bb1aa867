// Window records, z-order, clipping, invalidation and exposure.
#include <algorithm>

#include "handheld/device_state.h"
#include "handheld/display.h"
#include "handheld/shell.h"
#include "handheld/windows.h"

namespace handheld {
namespace {

WindowTree& Tree() { return Dev().windows; }

}  // namespace

HWND NewWindow(WindowKind kind, WNDPROC proc, const RECT& rect, HWND owner, int layer) {
  auto record = std::make_unique<WindowRecord>();
  record->kind = kind;
  record->proc = proc;
  record->rect = rect;
  record->owner = owner;
  record->layer = layer;
  record->sequence = ++Tree().sequence;
  // The raw handle is taken before the record moves into the list. It stays valid because only the
  // owning pointer moves, not the record.
  HWND window = record.get();
  window->paint.window = window;
  Tree().alive.insert(window);
  Tree().records.push_back(std::move(record));
  // Above every window of the same or a lower layer.
  auto at = std::find_if(Tree().zOrder.begin(), Tree().zOrder.end(), [&](HWND w) { return w->layer > layer; });
  // With layers 0, 1, 2 in the list, a new window of layer 1 goes just before the 2. If no higher
  // layer exists, it goes on top.
  Tree().zOrder.insert(at, window);
  return window;
}

// Only the pointer value is looked up, so a handle to a freed record can be tested without reading
// it.
bool IsWindowAlive(HWND window) { return window != nullptr && Tree().alive.count(window) != 0; }

// Destroying a window does not clear this pointer; the check on each read makes a dead main window
// count as none.
HWND MainWindow() { return IsWindowAlive(Tree().main) ? Tree().main : nullptr; }
void SetMainWindow(HWND window) {
  // The first window keeps the role until it is destroyed; only then can another take it.
  if (MainWindow() == nullptr) Tree().main = window;
}
HWND ForegroundWindow() { return IsWindowAlive(Tree().foreground) ? Tree().foreground : MainWindow(); }
void SetForeground(HWND window) { Tree().foreground = window; }

std::vector<HWND> WindowsInZOrder(bool visibleOnly) {
  std::vector<HWND> out;
  for (HWND w : Tree().zOrder) {
    if (!visibleOnly || w->visible) out.push_back(w);
  }
  // The result is a copy, so callers may create or destroy windows while they loop over it.
  return out;
}

HWND WindowAt(int x, int y) {
  for (auto it = Tree().zOrder.rbegin(); it != Tree().zOrder.rend(); ++it) {
    if ((*it)->visible && Contains((*it)->rect, x, y)) return *it;
  }
  return nullptr;
}

HWND TopModalWindow() {
  for (auto it = Tree().zOrder.rbegin(); it != Tree().zOrder.rend(); ++it) {
    if ((*it)->layer == kLayerModal) return *it;
  }
  return nullptr;
}

HWND FindKind(WindowKind kind) {
  for (auto it = Tree().zOrder.rbegin(); it != Tree().zOrder.rend(); ++it) {
    if ((*it)->kind == kind) return *it;
  }
  return nullptr;
}

Clip ClipFor(HWND window) {
  Clip clip;
  if (!IsWindowAlive(window)) return clip;
  clip.bounds = Intersect(window->rect, RECT{0, 0, 240, 320});
  auto self = std::find(Tree().zOrder.begin(), Tree().zOrder.end(), window);
  // Only windows above this one can cover it, so the walk starts one past its own place. The end
  // check keeps the iterator from stepping beyond the list.
  for (auto it = self == Tree().zOrder.end() ? self : self + 1; it != Tree().zOrder.end(); ++it) {
    if ((*it)->visible && !IsEmpty(Intersect((*it)->rect, clip.bounds))) clip.covered.push_back((*it)->rect);
  }
  // The task bar is not a window in the z-order, so its rectangle is added separately, for modal
  // windows too.
  if (TaskBarVisible()) clip.covered.push_back(kTaskBarRect);
  return clip;
}

void Invalidate(HWND window, const RECT* screenRect, bool erase) {
  if (!IsWindowAlive(window)) return;
  const RECT area = screenRect ? Intersect(*screenRect, window->rect) : window->rect;
  if (IsEmpty(area)) return;
  // One rectangle holds all pending damage, so two distant areas also take in the space between
  // them: (0, 0, 10, 10) and (50, 50, 60, 60) give (0, 0, 60, 60).
  window->invalid = Union(window->invalid, area);
  // A request to erase sticks: a later call without it does not cancel it.
  window->erase = window->erase || erase;
}

HWND WindowNeedingPaint(HWND filter) {
  for (HWND w : Tree().zOrder) {
    if (w->visible && !IsEmpty(w->invalid) && (filter == nullptr || filter == w)) return w;
  }
  return nullptr;
}

void ExposeScreenArea(const RECT& area, HWND except) {
  if (IsEmpty(area)) return;
  for (HWND w : Tree().zOrder) {
    // Invalidate cuts the area to each window's rect, so windows that do not touch it stay valid.
    // It sends no messages, so the list cannot change during the loop.
    if (w->visible && w != except) Invalidate(w, &area, true);
  }
  if (TaskBarVisible() && !IsEmpty(Intersect(area, kTaskBarRect))) DrawTaskBar();
}

void RepaintModalWindowsAfterDirectFrames() {
  if (Tree().framesSeen == FramesDrawn()) return;
  // The count is stored so that one run of direct frames marks the modal windows once, not at
  // every later paint.
  Tree().framesSeen = FramesDrawn();
  for (HWND w : Tree().zOrder) {
    if (w->layer == kLayerModal && w->visible) Invalidate(w, nullptr, true);
  }
}

void PaintInvalidWindowsNow() {
  // A paint handler may destroy windows further on in this copied list; UpdateWindow skips those.
  for (HWND w : WindowsInZOrder(true)) UpdateWindow(w);
}

void RemoveWindow(HWND window) {
  if (!IsWindowAlive(window)) return;
  window->alive = false;
  Tree().alive.erase(window);
  // The window leaves the z-order before its area is exposed, so it is not marked for repainting
  // itself. Its record still exists, so the rect can still be read below.
  Tree().zOrder.erase(std::remove(Tree().zOrder.begin(), Tree().zOrder.end(), window), Tree().zOrder.end());
  if (window->visible) {
    window->visible = false;
    ExposeScreenArea(window->rect);
  }
}

void CollectDeadWindows() {
  auto& records = Tree().records;
  // This is where the memory is released, so no handle from an earlier list may be read
  // afterwards.
  records.erase(std::remove_if(records.begin(), records.end(), [](const auto& r) { return !r->alive; }), records.end());
}

void ShowWindowNow(HWND window, bool show) {
  // Showing a window that is already visible does nothing and does not cause a repaint.
  if (!IsWindowAlive(window) || window->visible == show) return;
  window->visible = show;
  if (show) {
    Invalidate(window, nullptr, true);
  } else {
    // Pending damage is dropped because showing the window again invalidates all of it.
    window->invalid = RECT{0, 0, 0, 0};
    ExposeScreenArea(window->rect);
  }
}

HWND RemoteWindow() { return &Tree().remote; }

}  // namespace handheld
