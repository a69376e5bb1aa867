// Message boxes: a caption, the wrapped text and OK or Yes/No buttons, centred in the work area. The
// box runs its own message loop (timer ticks keep being dispatched) until it is answered: by a tap on
// a button, by Enter (OK / Yes) or Escape (OK / No), or at once by the front end's answerBox.
#include <algorithm>
#include <memory>
#include <vector>

#include "handheld/canvas.h"
#include "handheld/device.h"
#include "handheld/menubar.h"
#include "handheld/messages.h"
#include "handheld/driver.h"
#include "handheld/key_meaning.h"
#include "handheld/text.h"
#include "handheld/windows.h"

namespace handheld {
namespace {

// Text wraps at kBoxWidth less a margin on each side, 224 - 20 = 204 pixels, so changing either
// value changes how many lines a message needs.
constexpr int kBoxWidth = 224;
constexpr int kCaptionHeight = 22;
constexpr int kMargin = 10;
constexpr int kButtonWidth = 64;
constexpr int kButtonHeight = 24;


// The rectangle is relative to the box's top left corner, so a tap can be tested against it
// directly, while painting first has to shift it by the window's screen position.
struct BoxButton {
  int result;
  std::u16string text;
  RECT rect;  // client coordinates
};

// Held by shared pointer from both the window and MessageBox, so the result can still be read
// after the window is destroyed.
struct BoxData {
  std::u16string caption;
  std::vector<std::u16string> lines;
  std::vector<BoxButton> buttons;
  bool yesNo = false;
  bool done = false;
  int result = IDOK;
};

BoxData& DataOf(HWND window) { return *static_cast<BoxData*>(window->data.get()); }

// Works in screen coordinates taken from window->rect. The text starts one margin below the
// caption, the same offset that LayOut reckons with when it places the buttons.
void PaintBox(HWND window, const Clip& clip) {
  const BoxData& data = DataOf(window);
  const RECT& r = window->rect;
  FillRect(clip, r, kWhite);
  FillGradient(clip, RECT{r.left, r.top, r.right, r.top + kCaptionHeight}, kShellBlue, kShellNavy);
  FrameRect(clip, r, kBlack);
  DrawTextLine(clip, r.left + 8, r.top + (kCaptionHeight - LineHeight(FontWeight::Bold)) / 2, data.caption,
               kWhite, FontWeight::Bold);
  int y = r.top + kCaptionHeight + kMargin;
  for (const auto& line : data.lines) {
    DrawTextLine(clip, r.left + kMargin, y, line, kBlack);
    y += LineHeight();
  }
  for (const BoxButton& button : data.buttons) DrawPushButton(clip, Offset(button.rect, r.left, r.top), button.text);
}

// Only records the answer. The window stays alive until the handler has returned and the loop in
// MessageBox sees done, so a box is not destroyed from inside its own procedure.
void Answer(HWND window, int result) {
  DataOf(window).result = result;
  DataOf(window).done = true;
}

LRESULT BoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintSystemWindow(window, PaintBox);
      return 0;
    // The release alone decides; where the press began is not checked. A release outside the
    // buttons leaves the box open.
    case WM_LBUTTONUP:
      for (const BoxButton& button : DataOf(window).buttons) {
        if (Contains(button.rect, PointX(lParam), PointY(lParam))) {
          Answer(window, button.result);
          break;
        }
      }
      return 0;
    case kMsgNavigate:
      if (static_cast<NavKey>(wParam) == NavKey::Enter) Answer(window, DataOf(window).yesNo ? IDYES : IDOK);
      if (static_cast<NavKey>(wParam) == NavKey::Escape) Answer(window, DataOf(window).yesNo ? IDNO : IDOK);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

// Sizes the box around its wrapped text and returns the data, with the window's screen rectangle
// in *rect. Buttons keep box coordinates: for Yes/No the row starts at (224 - 128 - 12) / 2 = 42,
// giving Yes 42 to 106 and No 118 to 182; a lone OK spans 80 to 144.
std::shared_ptr<BoxData> LayOut(const std::u16string& text, const std::u16string& caption, bool yesNo, RECT* rect) {
  auto data = std::make_shared<BoxData>();
  data->caption = caption;
  data->yesNo = yesNo;
  data->lines = WrapText(text, kBoxWidth - 2 * kMargin);
  const int workHeight = kMenuBarRect.top - kWorkArea.top;
  // All the height that does not depend on the text: 22 + 30 + 24 + 2 = 78 pixels.
  const int fixed = kCaptionHeight + 3 * kMargin + kButtonHeight + 2;
  // Text too tall for the space above the menu bar loses its last lines without any mark, so that
  // the buttons stay reachable. At least one line is allowed for, however small that space is.
  const int maxLines = std::max(1, (workHeight - fixed) / LineHeight());
  if (static_cast<int>(data->lines.size()) > maxLines) data->lines.resize(static_cast<size_t>(maxLines));
  const int textHeight = LineHeight() * static_cast<int>(data->lines.size());
  const int height = fixed + textHeight;
  const int buttonTop = kCaptionHeight + 2 * kMargin + textHeight;
  if (yesNo) {
    const int gap = 12;
    const int left = (kBoxWidth - 2 * kButtonWidth - gap) / 2;
    data->buttons.push_back({IDYES, u"Yes", RECT{left, buttonTop, left + kButtonWidth, buttonTop + kButtonHeight}});
    data->buttons.push_back({IDNO, u"No", RECT{left + kButtonWidth + gap, buttonTop, left + 2 * kButtonWidth + gap,
                                              buttonTop + kButtonHeight}});
  } else {
    const int left = (kBoxWidth - kButtonWidth) / 2;
    data->buttons.push_back({IDOK, u"OK", RECT{left, buttonTop, left + kButtonWidth, buttonTop + kButtonHeight}});
  }
  const int left = (kWorkArea.right - kBoxWidth) / 2;
  const int top = kWorkArea.top + (workHeight - height) / 2;
  *rect = RECT{left, top, left + kBoxWidth, top + height};
  return data;
}

// Must not be given Ask, which MessageBox filters out first. A box with a single button yields
// IDOK whatever the answer was.
int AnswerResult(BoxAnswer answer, bool yesNo) {
  if (!yesNo) return IDOK;
  return answer == BoxAnswer::No ? IDNO : IDYES;
}

}  // namespace

}  // namespace handheld

using namespace handheld;

int MessageBox(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type) {
  const std::u16string body = text ? std::u16string(text) : std::u16string();
  const std::u16string title = caption ? std::u16string(caption) : std::u16string(u"Error");
  // The button set sits in the low four bits of type, and the higher bits do not affect the
  // layout. Any set other than MB_YESNO gets a single OK button.
  const bool yesNo = (type & 0x0F) == MB_YESNO;
  RECT rect{};
  auto data = LayOut(body, title, yesNo, &rect);

  // Counts this loop as modal until the function returns, by whichever path.
  ModalScope modal;
  HWND box = NewWindow(WindowKind::MessageBox, BoxProc, rect, IsWindowAlive(owner) ? owner : nullptr, kLayerModal);
  box->data = data;
  box->title = title;
  // The box is shown and painted before answerBox is asked, so even a box that is answered at once
  // has been drawn.
  ShowWindowNow(box, true);
  UpdateWindow(box);

  BoxAnswer answer = BoxAnswer::Ask;
  if (Seam().answerBox != nullptr) answer = Seam().answerBox(Seam().context, body, title, type);
  if (answer != BoxAnswer::Ask) {
    data->result = AnswerResult(answer, yesNo);
    data->done = true;
  }
  // done is tested before the first pump, so an answer from the front end skips the loop and takes
  // no message from the queue.
  while (!data->done && IsWindowAlive(box)) {
    // The program quits, or a thread-less device has no input left: the safe answer.
    if (!PumpModal()) {
      data->result = yesNo ? IDNO : IDOK;
      break;
    }
  }
  DestroyWindow(box);
  return data->result;
}
