// Dialogs from templates: DialogBoxParam, EndDialog and the shell's SHInitDialog.
//
// Dialog units become pixels with the base units of the 8-point System font on this screen: 5/3
// pixel per horizontal unit and 13/8 per vertical unit, so a 143-unit-wide template takes the
// screen's 240 pixels. A template with a caption gets a 22-pixel caption bar on top of its client
// area; WS_EX_CAPTIONOKBTN (or SHIDIF_DONEBUTTON) puts an "OK" button at the caption's right, which
// sends WM_COMMAND IDOK to the dialog procedure, as Enter and Escape do.
#include <algorithm>
#include <memory>

#include "handheld/canvas.h"
#include "handheld/device.h"
#include "handheld/key_meaning.h"
#include "handheld/menubar.h"
#include "handheld/messages.h"
#include "handheld/text.h"
#include "handheld/windows.h"

namespace handheld {
namespace {

constexpr int kCaptionHeight = 22;

// Integer division drops the fraction, so positions are converted from their sums: a control at
// unit 10 and 10 wide spans pixels 16 to 33, while converting its width alone would give 16 and
// end it at 32. Controls that touch in the template therefore touch on screen.
int DluX(int units) { return units * 5 / 3; }
int DluY(int units) { return units * 13 / 8; }

// State of one open dialog, shared by its window and the DialogBoxParam call that waits on it. The
// call keeps its own reference, so `done` and `result` can still be read after the window has
// gone.
struct DialogData {
  DLGPROC proc = nullptr;
  const DialogResource* dialog = nullptr;
  HINSTANCE instance = nullptr;
  bool okButton = false;
  bool done = false;
  intptr_t result = 0;
  DWORD shellFlags = 0;
};

// The cast is unchecked: the window must be of kind Dialog with its data attached. EndDialog and
// SHInitDialog test the kind before they come here.
DialogData& DataOf(HWND window) { return *static_cast<DialogData*>(window->data.get()); }

// WS_CAPTION is more than one bit (it includes the border bit), so the whole mask must match; a
// dialog with just a border has no caption.
bool HasCaption(const DialogData& data) { return (data.dialog->style & WS_CAPTION) == WS_CAPTION; }
int CaptionHeight(const DialogData& data) { return HasCaption(data) ? kCaptionHeight : 0; }

// Client coordinates of the OK button in the caption.
RECT OkButtonRect(HWND window) {
  // In a dialog 240 pixels wide this is x 206 to 236 and y 3 to 19. The 38 pixels PaintDialog
  // keeps free of title text leave a gap of 4 before it.
  const int width = window->rect.right - window->rect.left;
  return RECT{width - 34, 3, width - 4, kCaptionHeight - 3};
}

// Screen coordinates, with the caption bar's height added above the template's own area. Painting
// uses them as they are; hit testing has to shift them back to client coordinates.
RECT ControlRect(HWND window, const DialogControlResource& control) {
  const int top = window->rect.top + CaptionHeight(DataOf(window));
  return RECT{window->rect.left + DluX(control.x), top + DluY(control.y), window->rect.left + DluX(control.x + control.width),
              top + DluY(control.y + control.height)};
}

void DrawControl(HWND window, const Clip& clip, const DialogControlResource& control) {
  RECT r = ControlRect(window, control);
  switch (control.kind) {
    case ControlKind::Text: {
      if (control.text == nullptr) return;
      UINT format = kDtWordBreak;
      // The two low style bits hold one alignment value, so they are compared as a number: 1
      // centres, 2 aligns right, and anything else stays left-aligned.
      if ((control.style & 0x3) == SS_CENTER) format |= kDtCenter;
      if ((control.style & 0x3) == 0x2) format |= kDtRight;
      if ((control.style & SS_NOPREFIX) != 0) format |= kDtNoPrefix;
      DrawTextBox(clip, &r, control.text, format, kBlack);
      return;
    }
    case ControlKind::Picture: {
      const BitmapResource* bitmap = FindBitmapResource(DataOf(window).instance, control.bitmapId);
      if (bitmap != nullptr) DrawBitmap(clip, r.left, r.top, *bitmap);
      return;
    }
    case ControlKind::Button:
      DrawPushButton(clip, r, control.text ? control.text : u"", FontWeight::Regular);
      return;
  }
}

void PaintDialog(HWND window, const Clip& clip) {
  const DialogData& data = DataOf(window);
  const RECT& r = window->rect;
  FillRect(clip, r, kWhite);
  if (HasCaption(data)) {
    const int textTop = r.top + (kCaptionHeight - LineHeight(FontWeight::Bold)) / 2;
    Clip captionClip = clip;
    // Narrowing a copy of the clip cuts a long title short of the OK button and leaves the
    // caller's clip whole for the line, the button and the controls.
    captionClip.bounds = Intersect(captionClip.bounds, RECT{r.left, r.top, r.right - 38, r.top + kCaptionHeight});
    DrawTextLine(captionClip, r.left + 6, textTop, window->title, kShellNavy, FontWeight::Bold);
    HorizontalLine(clip, r.left, r.right, r.top + kCaptionHeight - 1, kShellBlue);
    if (data.okButton) DrawPushButton(clip, Offset(OkButtonRect(window), r.left, r.top), u"OK", FontWeight::Bold);
  }
  for (size_t i = 0; i < data.dialog->controlCount; ++i) DrawControl(window, clip, data.dialog->controls[i]);
  // Drawn last, so that no control can paint over the border.
  if (!HasCaption(data)) FrameRect(clip, r, kBlack);
}

// Only tells the dialog procedure. The dialog stays open unless that procedure calls EndDialog, so
// it can refuse to close, for instance on bad input.
void PressOk(HWND window) {
  DialogData& data = DataOf(window);
  if (data.proc != nullptr) data.proc(window, WM_COMMAND, IDOK, 0);
}

LRESULT DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogData& data = DataOf(window);
  switch (message) {
    case WM_PAINT:
      PaintSystemWindow(window, PaintDialog);
      return 0;
    case WM_LBUTTONUP: {
      const int x = PointX(lParam);
      const int y = PointY(lParam);
      if (data.okButton && HasCaption(data) && Contains(OkButtonRect(window), x, y)) {
        PressOk(window);
        return 0;
      }
      for (size_t i = 0; i < data.dialog->controlCount; ++i) {
        const DialogControlResource& control = data.dialog->controls[i];
        // The tap arrives in client coordinates and ControlRect answers in screen coordinates, so
        // the window's corner is taken off before the two are compared.
        const RECT r = Offset(ControlRect(window, control), -window->rect.left, -window->rect.top);
        if (control.kind == ControlKind::Button && Contains(r, x, y) && data.proc != nullptr) {
          // The cast keeps the upper bits of wParam zero. That is where a notification code sits,
          // and 0 is BN_CLICKED. The zero lParam means the procedure gets no control window
          // handle: controls here are drawn, not windows.
          data.proc(window, WM_COMMAND, static_cast<uint16_t>(control.id), 0);
          return 0;
        }
      }
      return 0;
    }
    case kMsgNavigate:
      if (static_cast<NavKey>(wParam) == NavKey::Enter || static_cast<NavKey>(wParam) == NavKey::Escape) PressOk(window);
      return 0;
    default: {
      const BOOL handled = data.proc != nullptr ? data.proc(window, message, wParam, lParam) : FALSE;
      // The answer to WM_INITDIALOG goes back as it is, even FALSE. For other messages FALSE means
      // "not handled" and leads to DefWindowProc.
      if (message == WM_INITDIALOG) return handled;
      return handled ? handled : DefWindowProc(window, message, wParam, lParam);
    }
  }
}

}  // namespace

}  // namespace handheld

using namespace handheld;

// Runs a dialog to its end and returns what EndDialog was given. Templates are found by number
// only: a name pointer of 0x10000 or more is taken as a string and fails with -1, as an unknown
// number does.
intptr_t DialogBoxParam(HINSTANCE instance, const WCHAR* templateName, HWND owner, DLGPROC proc, LPARAM init) {
  const auto id = reinterpret_cast<uintptr_t>(templateName);
  const DialogResource* dialog = id < 0x10000 ? FindDialogResource(instance, static_cast<uint32_t>(id)) : nullptr;
  if (dialog == nullptr) return -1;

  auto data = std::make_shared<DialogData>();
  data->proc = proc;
  data->dialog = dialog;
  data->instance = instance;
  data->okButton = (dialog->exStyle & WS_EX_CAPTIONOKBTN) != 0;
  const int left = kWorkArea.left + DluX(dialog->x);
  const int top = kWorkArea.top + DluY(dialog->y);
  const int width = std::min(DluX(dialog->width), kWorkArea.right - left);
  // The caption is added before the height is limited, so caption and client area together stay
  // above the work area's bottom edge.
  const int height = std::min(CaptionHeight(*data) + DluY(dialog->height), kWorkArea.bottom - top);
  const RECT rect{left, top, left + width, top + height};

  ModalScope modal;
  // An owner that is already gone is replaced by none, so the new window never refers to a dead
  // one.
  HWND window = NewWindow(WindowKind::Dialog, DialogProc, rect, IsWindowAlive(owner) ? owner : nullptr, kLayerModal);
  window->data = data;
  window->title = dialog->caption ? dialog->caption : u"";
  window->style = dialog->style;
  window->exStyle = dialog->exStyle;
  window->instance = instance;
  // Sent after the data, title and styles are in place, because DialogProc reads the data for
  // every message, and before the window is shown, so the procedure can change the layout unseen.
  // If it calls EndDialog here, the dialog is never shown and the loop below does not run.
  SendMessage(window, WM_INITDIALOG, 0, init);
  if (IsWindowAlive(window) && !data->done) {
    ShowWindowNow(window, true);
    UpdateWindow(window);
  }
  // Ends on EndDialog, on the window's destruction or when PumpModal gives up. In the last two
  // cases the result is still 0 unless EndDialog set one.
  while (!data->done && IsWindowAlive(window)) {
    if (!PumpModal()) break;
  }
  DestroyWindow(window);
  return data->result;
}

// Just records the result and raises the flag. The window lives on until control returns to the
// loop in DialogBoxParam, so a dialog procedure can go on using it after this call.
BOOL EndDialog(HWND dialog, intptr_t result) {
  if (!IsWindowAlive(dialog) || dialog->kind != WindowKind::Dialog) return FALSE;
  DataOf(dialog).result = result;
  DataOf(dialog).done = true;
  return TRUE;
}

BOOL SHInitDialog(SHINITDLGINFO* info) {
  if (info == nullptr || !IsWindowAlive(info->hDlg) || info->hDlg->kind != WindowKind::Dialog) return FALSE;
  if ((info->dwMask & SHIDIM_FLAGS) == 0) return TRUE;
  DialogData& data = DataOf(info->hDlg);
  data.shellFlags = info->dwFlags;
  // The flag can add the button but not remove one the template asked for. It shows, and takes
  // taps, only in a dialog with a caption.
  if ((info->dwFlags & SHIDIF_DONEBUTTON) != 0) data.okButton = true;
  if ((info->dwFlags & SHIDIF_FULLSCREENNOMENUBAR) != 0) {
    const RECT old = info->hDlg->rect;
    info->hDlg->rect = kWorkArea;
    // During WM_INITDIALOG the window is still hidden and the new rectangle is enough. Once
    // visible, the area it used to cover and the dialog itself both need repainting.
    if (info->hDlg->visible) {
      ExposeScreenArea(old, info->hDlg);
      Invalidate(info->hDlg, nullptr, true);
    }
  }
  return TRUE;
}
