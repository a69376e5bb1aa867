// The window system's windows: records, z-order, clipping, invalidation and exposure.
//
// Contract:
// - A window's rect is in screen pixels; its client area is the whole rect (the handheld's windows
//   draw their own captions), so client (0, 0) is the rect's top-left.
// - Z-order is by layer, then by creation: application windows, then the menu bar (always above the
//   main window), then modal windows (pop-up menus, message boxes, dialogs) in the order they opened.
// - A destroyed window's record is freed only when no window procedure runs (CollectDeadWindows,
//   called by the pump), so a procedure may still hold its own HWND after destroying itself. Every
//   entry point checks a handle against the live set before reading it, so a stale HWND is dead,
//   never read.
// - Everything here runs on the handheld's thread.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "handheld/canvas.h"
#include "platform/wince.h"

namespace handheld {

enum class WindowKind { App, MenuBar, PopupMenu, MessageBox, Dialog };
constexpr int kLayerApp = 0, kLayerBar = 1, kLayerModal = 2;

// Screen regions of the shell.
constexpr RECT kTaskBarRect{0, 0, 240, 26};
constexpr RECT kWorkArea{0, 26, 240, 320};
constexpr RECT kMenuBarRect{0, 294, 240, 320};

// The window system's private messages (above the platform's range).
constexpr UINT kMsgNavigate = 0x8101;  // wParam: NavKey (key_meaning.h)
constexpr UINT kMsgOpenMenu = 0x8102;  // the menu bar opens its pop-up

}  // namespace handheld

struct PaintContext {
  HWND window = nullptr;
  handheld::Clip clip;
};

struct WindowRecord {
  handheld::WindowKind kind = handheld::WindowKind::App;
  WNDPROC proc = nullptr;
  std::u16string className;
  std::u16string title;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect{0, 0, 0, 0};
  bool visible = false;
  bool alive = true;
  HWND owner = nullptr;
  HINSTANCE instance = nullptr;
  UINT classStyle = 0;
  HBRUSH background = 0;
  int layer = handheld::kLayerApp;
  uint64_t sequence = 0;
  RECT invalid{0, 0, 0, 0};  // screen coordinates; empty when valid
  bool erase = false;
  PaintContext paint;
  std::shared_ptr<void> data;  // the kind's own state (menu bar, pop-up, message box, dialog)
};

namespace handheld {

// The window part of the device (device_state.h): every window made, the live ones in z-order, and
// the registered classes.
struct WindowTree {
  std::vector<std::unique_ptr<WindowRecord>> records;  // every window made and not yet collected
  std::unordered_set<const WindowRecord*> alive;
  std::vector<HWND> zOrder;  // alive windows, bottom first
  HWND main = nullptr;
  HWND foreground = nullptr;
  uint64_t sequence = 0;
  struct ClassInfo {
    WNDCLASS info;
    std::u16string name;
  };
  std::map<std::u16string, ClassInfo> classes;
  WindowRecord remote;  // stands for the first copy's main window in a second copy
  uint64_t framesSeen = 0;  // GAPI frames drawn when the window system last painted
};
HWND NewWindow(WindowKind kind, WNDPROC proc, const RECT& rect, HWND owner, int layer);
bool IsWindowAlive(HWND window);
// The first visible top-level window the program created; null when none or destroyed.
HWND MainWindow();
void SetMainWindow(HWND window);
HWND ForegroundWindow();
void SetForeground(HWND window);
// Alive windows bottom to top; visible only when asked.
std::vector<HWND> WindowsInZOrder(bool visibleOnly);
// The topmost visible window at a screen pixel, or null.
HWND WindowAt(int x, int y);
// The topmost visible modal window (pop-up menu, message box, dialog), or null.
HWND TopModalWindow();
HWND FindKind(WindowKind kind);
Clip ClipFor(HWND window);

void Invalidate(HWND window, const RECT* screenRect, bool erase);
HWND WindowNeedingPaint(HWND filter);
// Something left this screen area: the windows beneath (but `except`) repaint it, the task bar redraws.
void ExposeScreenArea(const RECT& area, HWND except = nullptr);
// Paints at once, bottom first, every visible window that has an invalid area (one WM_PAINT each),
// rather than when the pump next finds the queue empty.
void PaintInvalidWindowsNow();
// The program draws straight into the frame buffer (GXBeginDraw .. GXEndDraw) over whatever is open:
// the 3D test's frames cover a menu opened above them. When the window system paints again after
// such frames (a test that hands the screen back repaints the main window), every open pop-up menu,
// message box and dialog is marked for repainting too, so that it comes back on top rather than
// staying open unseen. Called by BeginPaint.
void RepaintModalWindowsAfterDirectFrames();
// Marks the window dead and forgets it everywhere; no messages are sent (DestroyWindow sends them).
void RemoveWindow(HWND window);
void CollectDeadWindows();
void ShowWindowNow(HWND window, bool show);

// The colour of a class background brush (stock brushes; 0 is taken as the white brush). False for
// the null brush.
bool BrushColor(HBRUSH brush, uint16_t* color);

// Paints one of the window system's own windows: BeginPaint, draw(window, clip), EndPaint.
void PaintSystemWindow(HWND window, void (*draw)(HWND window, const Clip& clip));

// A handle that stands for the first copy's main window, in a second copy of the program.
HWND RemoteWindow();

}  // namespace handheld
