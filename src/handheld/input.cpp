// Where cross-thread input lands in the window system.
//
// - Hardware keys (after GXOpenInput) and Ctrl+letter go to the main window as WM_KEYDOWN; while a
//   pop-up menu, message box or dialog is open they are dropped, since that window has the focus.
// - A tap goes to the window under the stylus as WM_LBUTTONDOWN + WM_LBUTTONUP in its client
//   coordinates. An open pop-up menu takes every tap (one outside closes it); a message box or dialog
//   takes only taps on itself.
// - Navigation keys go to the topmost modal window; with none open, OpenMenu opens the menu bar's
//   pop-up.
// - Commands and close requests go to the main window whatever is open.
#include "handheld/keys.h"
#include "handheld/menubar.h"
#include "handheld/messages.h"
#include "handheld/seam.h"
#include "handheld/windows.h"

namespace handheld {
namespace {

void TapAt(int x, int y) {
  HWND modal = TopModalWindow();
  HWND target = WindowAt(x, y);
  if (modal != nullptr) {
    if (modal->kind == WindowKind::PopupMenu) {
      target = modal;
    } else if (target != modal) {
      return;
    }
  }
  if (target == nullptr) return;
  const LPARAM point = MakePoint(x - target->rect.left, y - target->rect.top);
  PostMessage(target, WM_LBUTTONDOWN, 1, point);
  PostMessage(target, WM_LBUTTONUP, 0, point);
}

}  // namespace

bool DeliverInput(int kind, int a, int b) {
  switch (kind) {
    case kInputTap:
      TapAt(a, b);
      return true;
    case kInputNavigate: {
      if (HWND modal = TopModalWindow()) {
        PostMessage(modal, kMsgNavigate, static_cast<WPARAM>(a), 0);
      } else if (static_cast<NavKey>(a) == NavKey::OpenMenu) {
        HWND menuBar = FindKind(WindowKind::MenuBar);
        if (menuBar != nullptr && menuBar->visible) PostMessage(menuBar, kMsgOpenMenu, 0, 0);
      }
      return true;
    }
    default:
      break;
  }
  if (kind == kInputKey && !InputOpen()) return true;
  HWND main = MainWindow();
  if (main == nullptr) return false;
  switch (kind) {
    case kInputKey:
    case kInputCtrl:
      if (TopModalWindow() == nullptr) PostWithCtrl(main, WM_KEYDOWN, static_cast<WPARAM>(a), 0, kind == kInputCtrl);
      return true;
    case kInputCommand:
      PostMessage(main, WM_COMMAND, static_cast<WPARAM>(a), 0);
      return true;
    case kInputClose:
      PostMessage(main, WM_CLOSE, 0, 0);
      return true;
    default:
      return true;
  }
}

}  // namespace handheld
