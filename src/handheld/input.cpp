// Where input from other threads lands in the window system. Each event is looked at when it is
// delivered, never before: what a key means depends on what is open at that moment (key_meaning.h).
//
// - A key that means a hardware key goes to the main window as WM_KEYDOWN (only after GXOpenInput);
//   Ctrl+letter goes there with Ctrl held, for the accelerator table. Both wait for a main window
//   while none exists, and are dropped while a pop-up menu, message box or dialog has the focus.
// - Navigation goes to the topmost menu, message box or dialog; with none open, opening the menu
//   opens the menu bar's pop-up.
// - A tap goes to the window under the stylus as WM_LBUTTONDOWN + WM_LBUTTONUP in its client
//   coordinates. An open pop-up menu takes every tap (one outside closes it); a message box or dialog
//   takes only taps on itself.
// - A command goes to the main window only while no pop-up menu, message box or dialog is open, as a
//   person could only choose it then; one that finds such a window open is dropped and counted. Only
//   the program's closing command (PostClosingCommand) and close requests go there whatever is open,
//   so that the program can always be closed as "Exit" closes it.
#include <variant>

#include "handheld/device_state.h"
#include "handheld/display.h"
#include "handheld/driver.h"
#include "handheld/key_meaning.h"
#include "handheld/keys.h"
#include "handheld/menubar.h"
#include "handheld/messages.h"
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

bool ToMainWindow(UINT message, WPARAM wParam, bool ctrl = false) {
  HWND main = MainWindow();
  if (main == nullptr) return false;
  PostWithCtrl(main, message, wParam, 0, ctrl);
  return true;
}

bool Apply(const KeyMeaning& meaning) {
  switch (meaning.kind) {
    case KeyMeaning::Kind::Nothing:
      return true;
    case KeyMeaning::Kind::Navigate:
      if (HWND modal = TopModalWindow()) {
        PostMessage(modal, kMsgNavigate, static_cast<WPARAM>(meaning.nav), 0);
      } else if (meaning.nav == NavKey::OpenMenu) {
        HWND menuBar = FindKind(WindowKind::MenuBar);
        if (menuBar != nullptr && menuBar->visible) PostMessage(menuBar, kMsgOpenMenu, 0, 0);
      }
      return true;
    case KeyMeaning::Kind::Button:
      if (!InputOpen()) return true;  // before GXOpenInput the keys are not the program's
      return ToMainWindow(WM_KEYDOWN, static_cast<WPARAM>(KeyCode(meaning.button)));
  }
  return true;
}

struct Deliver {
  bool operator()(const KeyInput& in) const { return Apply(MeaningOf(in.key, TopModalWindow() != nullptr)); }
  bool operator()(const CtrlInput& in) const {
    if (TopModalWindow() != nullptr) return true;
    return ToMainWindow(WM_KEYDOWN, static_cast<WPARAM>(in.letter), true);
  }
  bool operator()(const TapInput& in) const {
    TapAt(in.x, in.y);
    return true;
  }
  bool operator()(const CommandInput& in) const {
    if (!in.closes && TopModalWindow() != nullptr) {
      Dev().inbox.commandsDropped.fetch_add(1);
      return true;
    }
    if (!ToMainWindow(WM_COMMAND, in.id)) return false;
    NoteCommandDelivered();
    return true;
  }
  bool operator()(const CloseInput&) const { return ToMainWindow(WM_CLOSE, 0); }
  bool operator()(const RaiseInput&) const {
    if (Seam().raise != nullptr) Seam().raise(Seam().context);
    return true;
  }
};

}  // namespace

bool DeliverInput(const InputEvent& event) { return std::visit(Deliver{}, event); }

}  // namespace handheld
