// Window records, z-order, clipping, invalidation and exposure.
#include <algorithm>
#include <unordered_set>

#include "handheld/shell.h"
#include "handheld/windows.h"

namespace handheld {
namespace {

struct Tree {
  std::vector<std::unique_ptr<WindowRecord>> records;  // every window made since the reset
  std::unordered_set<const WindowRecord*> alive;
  std::vector<HWND> zOrder;  // alive windows, bottom first
  HWND main = nullptr;
  HWND foreground = nullptr;
  uint64_t sequence = 0;
};
Tree tree;
WindowRecord remote;

}  // namespace

void ResetWindows() {
  tree.zOrder.clear();
  tree.alive.clear();
  tree.records.clear();
  tree.main = nullptr;
  tree.foreground = nullptr;
  tree.sequence = 0;
}

HWND NewWindow(WindowKind kind, WNDPROC proc, const RECT& rect, HWND owner, int layer) {
  auto record = std::make_unique<WindowRecord>();
  record->kind = kind;
  record->proc = proc;
  record->rect = rect;
  record->owner = owner;
  record->layer = layer;
  record->sequence = ++tree.sequence;
  HWND window = record.get();
  window->paint.window = window;
  tree.alive.insert(window);
  tree.records.push_back(std::move(record));
  // Above every window of the same or a lower layer.
  auto at = std::find_if(tree.zOrder.begin(), tree.zOrder.end(), [&](HWND w) { return w->layer > layer; });
  tree.zOrder.insert(at, window);
  return window;
}

bool IsWindowAlive(HWND window) { return window != nullptr && tree.alive.count(window) != 0; }

HWND MainWindow() { return IsWindowAlive(tree.main) ? tree.main : nullptr; }
void SetMainWindow(HWND window) {
  if (MainWindow() == nullptr) tree.main = window;
}
HWND ForegroundWindow() { return IsWindowAlive(tree.foreground) ? tree.foreground : MainWindow(); }
void SetForeground(HWND window) { tree.foreground = window; }

std::vector<HWND> WindowsInZOrder(bool visibleOnly) {
  std::vector<HWND> out;
  for (HWND w : tree.zOrder) {
    if (!visibleOnly || w->visible) out.push_back(w);
  }
  return out;
}

HWND WindowAt(int x, int y) {
  for (auto it = tree.zOrder.rbegin(); it != tree.zOrder.rend(); ++it) {
    if ((*it)->visible && Contains((*it)->rect, x, y)) return *it;
  }
  return nullptr;
}

HWND TopModalWindow() {
  for (auto it = tree.zOrder.rbegin(); it != tree.zOrder.rend(); ++it) {
    if ((*it)->layer == kLayerModal) return *it;
  }
  return nullptr;
}

HWND FindKind(WindowKind kind) {
  for (auto it = tree.zOrder.rbegin(); it != tree.zOrder.rend(); ++it) {
    if ((*it)->kind == kind) return *it;
  }
  return nullptr;
}

Clip ClipFor(HWND window) {
  Clip clip;
  if (!IsWindowAlive(window)) return clip;
  clip.bounds = Intersect(window->rect, RECT{0, 0, 240, 320});
  auto self = std::find(tree.zOrder.begin(), tree.zOrder.end(), window);
  for (auto it = self == tree.zOrder.end() ? self : self + 1; it != tree.zOrder.end(); ++it) {
    if ((*it)->visible && !IsEmpty(Intersect((*it)->rect, clip.bounds))) clip.covered.push_back((*it)->rect);
  }
  if (TaskBarVisible()) clip.covered.push_back(kTaskBarRect);
  return clip;
}

void Invalidate(HWND window, const RECT* screenRect, bool erase) {
  if (!IsWindowAlive(window)) return;
  const RECT area = screenRect ? Intersect(*screenRect, window->rect) : window->rect;
  if (IsEmpty(area)) return;
  window->invalid = Union(window->invalid, area);
  window->erase = window->erase || erase;
}

HWND WindowNeedingPaint(HWND filter) {
  for (HWND w : tree.zOrder) {
    if (w->visible && !IsEmpty(w->invalid) && (filter == nullptr || filter == w)) return w;
  }
  return nullptr;
}

void ExposeScreenArea(const RECT& area, HWND except) {
  if (IsEmpty(area)) return;
  for (HWND w : tree.zOrder) {
    if (w->visible && w != except) Invalidate(w, &area, true);
  }
  if (TaskBarVisible() && !IsEmpty(Intersect(area, kTaskBarRect))) DrawTaskBar();
}

void RemoveWindow(HWND window) {
  if (!IsWindowAlive(window)) return;
  window->alive = false;
  tree.alive.erase(window);
  tree.zOrder.erase(std::remove(tree.zOrder.begin(), tree.zOrder.end(), window), tree.zOrder.end());
  if (window->visible) {
    window->visible = false;
    ExposeScreenArea(window->rect);
  }
}

void CollectDeadWindows() {
  auto& records = tree.records;
  records.erase(std::remove_if(records.begin(), records.end(), [](const auto& r) { return !r->alive; }), records.end());
}

void ShowWindowNow(HWND window, bool show) {
  if (!IsWindowAlive(window) || window->visible == show) return;
  window->visible = show;
  if (show) {
    Invalidate(window, nullptr, true);
  } else {
    window->invalid = RECT{0, 0, 0, 0};
    ExposeScreenArea(window->rect);
  }
}

HWND RemoteWindow() { return &remote; }

}  // namespace handheld
