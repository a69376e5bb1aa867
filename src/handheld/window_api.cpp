// Window classes and the window functions of the platform: create, find, show, move, destroy,
// invalidate, and the default handling of messages.
#include <map>
#include <string>

#include "handheld/device_state.h"
#include "handheld/driver.h"
#include "handheld/messages.h"
#include "handheld/shell.h"
#include "handheld/windows.h"

namespace handheld {
namespace {

using ClassInfo = WindowTree::ClassInfo;
std::map<std::u16string, ClassInfo>& Classes() { return Dev().windows.classes; }

// Names may be atoms or resource ids passed as small integers through the pointer.
std::u16string NameOf(const WCHAR* name) {
  if (name == nullptr) return u"";
  const auto value = reinterpret_cast<uintptr_t>(name);
  // A real string pointer is never this small, so the value is turned into text instead of being
  // read as an address. For example, 101 becomes "#101", which gives a name passed as an integer
  // the same map key when a class is registered and when it is looked up.
  if (value < 0x10000) {
    std::u16string id = u"#";
    for (char c : std::to_string(value)) id += static_cast<char16_t>(c);
    return id;
  }
  return std::u16string(name);
}

}  // namespace

}  // namespace handheld

using namespace handheld;

ATOM RegisterClass(const WNDCLASS* windowClass) {
  if (windowClass == nullptr || windowClass->lpfnWndProc == nullptr) return 0;
  const std::u16string name = NameOf(windowClass->lpszClassName);
  // A class can be registered once only: a null or empty name, or one already in the map, yields 0
  // and leaves the first registration as it was.
  if (name.empty() || Classes().count(name) != 0) return 0;
  // The name is stored as its own string because lpszClassName in the copied WNDCLASS still points
  // at the caller's memory.
  Classes()[name] = ClassInfo{*windowClass, name};
  // The size is read after the insertion, so the first class gets 0xC001 and 0 stays free to mean
  // failure.
  return static_cast<ATOM>(0xC000 + Classes().size());
}

HWND CreateWindowEx(DWORD exStyle, const WCHAR* className, const WCHAR* title, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU /*menu*/, HINSTANCE instance, void* param) {
  auto found = Classes().find(NameOf(className));
  if (found == Classes().end()) return nullptr;
  if (parent != nullptr && !IsWindowAlive(parent)) return nullptr;
  // The default position and size of a top-level window is the work area below the task bar.
  RECT rect = kWorkArea;
  // y counts only when x is given; with CW_USEDEFAULT for x, both keep the work area's corner.
  if (x != CW_USEDEFAULT) {
    rect.left = x;
    rect.top = y;
  }
  // A default width or height reaches to the edge of the work area rather than having a fixed
  // size: x = 20 with a default width gives right = 240, so 220 pixels.
  rect.right = width == CW_USEDEFAULT ? kWorkArea.right : rect.left + width;
  rect.bottom = height == CW_USEDEFAULT ? kWorkArea.bottom : rect.top + height;
  // Positions under a parent are relative to its corner, while records hold screen pixels. With
  // the parent at (0, 26), a child at (10, 10) lands at (10, 36). The shift comes last so that it
  // moves all four edges together.
  if (parent != nullptr) rect = Offset(rect, parent->rect.left, parent->rect.top);

  // The record starts hidden, and the fields below are filled before WM_CREATE because the window
  // procedure may already ask about its window while handling it.
  HWND window = NewWindow(WindowKind::App, found->second.info.lpfnWndProc, rect, parent, kLayerApp);
  window->className = found->second.name;
  window->title = NameOf(title);
  window->style = style;
  window->exStyle = exStyle;
  window->instance = instance;
  window->classStyle = found->second.info.style;
  window->background = found->second.info.hbrBackground;
  // WM_CREATE carries the creation data itself (there is no creation record on this device).
  if (SendMessage(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
    // A result of -1 refuses the creation. The window is already in the tree, so it goes through
    // the full teardown, WM_DESTROY included.
    DestroyWindow(window);
    return nullptr;
  }
  // The procedure may have destroyed its own window during WM_CREATE without returning -1; the
  // caller must then not get a dead handle.
  if (!IsWindowAlive(window)) return nullptr;
  if ((style & WS_VISIBLE) != 0) {
    // Showing only marks the window invalid; the painting follows with a later WM_PAINT.
    ShowWindowNow(window, true);
    if (parent == nullptr) {
      SetMainWindow(window);
      if (TaskBarVisible()) DrawTaskBar();
    }
  }
  return window;
}

HWND FindWindow(const WCHAR* className, const WCHAR* title) {
  const std::u16string wantClass = NameOf(className);
  const std::u16string wantTitle = NameOf(title);
  for (HWND w : WindowsInZOrder(false)) {
    // The search runs bottom to top, so of several matches the lowest wins. Hidden windows count,
    // while owned windows and the system's own kinds do not.
    if (w->kind != WindowKind::App || w->owner != nullptr) continue;
    if (className != nullptr && w->className != wantClass) continue;
    if (title != nullptr && w->title != wantTitle) continue;
    return w;
  }
  // The remote handle is never in the live set, so functions that check IsWindowAlive first refuse
  // it. It is of use to SetForegroundWindow.
  return SecondInstance() ? RemoteWindow() : nullptr;
}

BOOL SetForegroundWindow(HWND window) {
  // The lowest bit asks for the owned windows too; ours come along anyway.
  const auto target = reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(window) & ~uintptr_t{1});
  // This test has to precede the liveness check, which would reject the remote handle.
  if (target == RemoteWindow()) return RaiseFirstInstance() ? TRUE : FALSE;
  if (!IsWindowAlive(target)) return FALSE;
  // This changes only which window counts as foreground; the z-order stays as it is.
  SetForeground(target);
  if (TaskBarVisible()) DrawTaskBar();
  return TRUE;
}

BOOL ShowWindow(HWND window, int showState) {
  if (!IsWindowAlive(window)) return FALSE;
  const BOOL wasVisible = window->visible ? TRUE : FALSE;
  ShowWindowNow(window, showState != 0);
  // SetMainWindow ignores the call while a main window lives, so showing a second top-level window
  // does not replace the first.
  if (showState != 0 && window->kind == WindowKind::App && window->owner == nullptr) SetMainWindow(window);
  return wasVisible;
}

BOOL UpdateWindow(HWND window) {
  if (!IsWindowAlive(window)) return FALSE;
  // WM_PAINT is sent directly rather than queued, so the painting is done on return. A hidden or
  // fully valid window gets no message.
  if (window->visible && !IsEmpty(window->invalid)) SendMessage(window, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL DestroyWindow(HWND window) {
  if (!IsWindowAlive(window)) return FALSE;
  // WM_DESTROY goes out first, while the handle is still alive and its owned windows still exist,
  // so the procedure can use both.
  SendMessage(window, WM_DESTROY, 0, 0);
  // Owned windows go with their owner.
  for (HWND w : WindowsInZOrder(false)) {
    // The loop walks a copy of the z-order because each nested call removes entries from the real
    // one. A window that died meanwhile is turned away by the liveness check at the top.
    if (w->owner == window) DestroyWindow(w);
  }
  KillTimersFor(window);
  DropMessagesFor(window);
  RemoveWindow(window);
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  if (!IsWindowAlive(window) || rect == nullptr) return FALSE;
  *rect = window->rect;
  return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  if (!IsWindowAlive(window) || rect == nullptr) return FALSE;
  *rect = RECT{0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  if (!IsWindowAlive(window)) return FALSE;
  const RECT old = window->rect;
  RECT rect{x, y, x + width, y + height};
  // Owned application windows take owner-relative coordinates, as in CreateWindowEx; other windows
  // take screen coordinates.
  if (window->owner != nullptr && window->kind == WindowKind::App) rect = Offset(rect, window->owner->rect.left, window->owner->rect.top);
  window->rect = rect;
  // The invalid area is in screen pixels and does not travel with the window, so whatever now lies
  // outside the new rect is dropped.
  window->invalid = Intersect(window->invalid, rect);
  if (window->visible) {
    // The vacated area is repainted by the other windows; the moved window repaints itself only if
    // the caller asks.
    ExposeScreenArea(old, window);
    if (repaint) Invalidate(window, nullptr, true);
  }
  return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  if (window == nullptr) {
    for (HWND w : WindowsInZOrder(true)) Invalidate(w, nullptr, erase != FALSE);
    return TRUE;
  }
  if (!IsWindowAlive(window)) return FALSE;
  if (rect == nullptr) {
    Invalidate(window, nullptr, erase != FALSE);
  } else {
    // Callers pass client coordinates: with the window at (0, 26), the area (0, 0, 10, 10) becomes
    // (0, 26, 10, 36).
    const RECT screen = Offset(*rect, window->rect.left, window->rect.top);
    Invalidate(window, &screen, erase != FALSE);
  }
  return TRUE;
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_PAINT: {
      // Even with nothing to draw, the pair has to run: by the platform's convention BeginPaint
      // validates the window, which would otherwise keep asking for WM_PAINT.
      PAINTSTRUCT paint{};
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND: {
      auto* dc = reinterpret_cast<HDC>(wParam);
      uint16_t color = kWhite;
      // Returning 0 reports that the background was not erased, as with a null brush.
      if (dc == nullptr || !IsWindowAlive(window) || !BrushColor(window->background, &color)) return 0;
      FillRect(dc->clip, dc->clip.bounds, color);
      return 1;
    }
    default:
      return 0;
  }
}
