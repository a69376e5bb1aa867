// The shell on a thread-less device: the menu bar and its pop-up (taps and keyboard), message boxes
// (front-end answers, keys, taps, ticks inside the box's loop), the About-style dialog and the
// full-screen switch.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "handheld/canvas.h"

#include "handheld/windows.h"
#include "platform/gapi.h"
#include "window_fixture.h"

namespace {

using namespace wintest;
using handheld::Key;

HWND MakeMenuBar(HWND owner) {
  SHMENUBARINFO info{};
  info.cbSize = 32;
  info.hwndParent = owner;
  info.nToolBarId = 102;
  info.hInstRes = &kModule;
  if (!SHCreateMenuBar(&info)) return nullptr;
  return info.hwndMB;
}

std::vector<WPARAM> Commands() {
  std::vector<WPARAM> out;
  for (const Seen& s : seen) {
    if (s.message == WM_COMMAND) out.push_back(s.wParam);
  }
  return out;
}

struct MenuCase {
  const char* what;
  std::function<void()> input;
  std::vector<WPARAM> commands;
};

// The pop-up sits on the menu bar: rows 226-293 (First 228-246, a separator, Second 256-274,
// Third 275-293).
const MenuCase kMenuCases[] = {
    {"tap the button, tap an item", [] { handheld::Tap(10, 305); handheld::Tap(20, 260); }, {20}},
    {"tap outside closes", [] { handheld::Tap(10, 305); handheld::Tap(200, 100); }, {}},
    {"a separator chooses nothing", [] { handheld::Tap(10, 305); handheld::Tap(20, 250); handheld::PressKey(Key::Escape); }, {}},
    {"keys: open, down to the first item, past the separator, enter",
     [] { handheld::PressKey(Key::Menu); handheld::PressKey(Key::Down); handheld::PressKey(Key::Down); handheld::PressKey(Key::Enter); }, {20}},
    {"keys: enter with nothing selected keeps the menu open",
     [] { handheld::PressKey(Key::Menu); handheld::PressKey(Key::Enter); handheld::PressKey(Key::Down); handheld::PressKey(Key::Enter); }, {10}},
    {"keys: up wraps to the last item",
     [] { handheld::PressKey(Key::Menu); handheld::PressKey(Key::Up); handheld::PressKey(Key::Enter); }, {30}},
    {"keys: escape closes", [] { handheld::PressKey(Key::Menu); handheld::PressKey(Key::Escape); }, {}},
};

TEST(Shell, MenuBarOpensItsPopupAndPostsTheChosenCommand) {
  for (const MenuCase& c : kMenuCases) {
    SCOPED_TRACE(c.what);
    HWND window = FreshRecorder();
    HWND bar = MakeMenuBar(window);
    ASSERT_NE(bar, nullptr);
    RECT rect{};
    GetWindowRect(bar, &rect);
    EXPECT_EQ(rect.top, 294);
    EXPECT_EQ(rect.bottom, 320);
    PumpNow();
    seen.clear();
    c.input();
    PumpNow();
    EXPECT_EQ(Commands(), c.commands);
    EXPECT_EQ(handheld::TopModalWindow(), nullptr);
  }
}

TEST(Shell, MenuBarButtonShowsItsText) {
  HWND window = FreshRecorder();
  MakeMenuBar(window);
  PumpNow();
  int dark = 0;
  for (int y = 296; y < 320; ++y) {
    for (int x = 0; x < 120; ++x) dark += Pixel(x, y) == 0 ? 1 : 0;
  }
  EXPECT_GT(dark, 30);  // "Click here to start" in black on the bar
}

struct BoxCase {
  const char* what;
  UINT type;
  handheld::BoxAnswer seamAnswer;  // Ask: no answer from the front end
  std::function<void()> input;
  int result;
};

const BoxCase kBoxCases[] = {
    {"front end says yes", MB_YESNO, handheld::BoxAnswer::Yes, nullptr, IDYES},
    {"front end says no", MB_YESNO, handheld::BoxAnswer::No, nullptr, IDNO},
    {"front end says ok to yes/no", MB_YESNO, handheld::BoxAnswer::Ok, nullptr, IDYES},
    {"front end says ok", MB_OK, handheld::BoxAnswer::Ok, nullptr, IDOK},
    {"enter is yes", MB_YESNO, handheld::BoxAnswer::Ask, [] { handheld::PressKey(Key::Enter); }, IDYES},
    {"escape is no", MB_YESNO, handheld::BoxAnswer::Ask, [] { handheld::PressKey(Key::Escape); }, IDNO},
    {"enter is ok", MB_OK, handheld::BoxAnswer::Ask, [] { handheld::PressKey(Key::Enter); }, IDOK},
    {"hardware keys do not answer", MB_YESNO, handheld::BoxAnswer::Ask,
     [] { handheld::PressKey(handheld::Key::A); handheld::PressKey(Key::Enter); }, IDYES},
};

TEST(Shell, MessageBoxesAreAnsweredByTheFrontEndOrByKeys) {
  for (const BoxCase& c : kBoxCases) {
    SCOPED_TRACE(c.what);
    HWND window = FreshRecorder();
    PumpNow();
    static handheld::BoxAnswer answer;
    static std::u16string askedText;
    answer = c.seamAnswer;
    askedText.clear();
    handheld::FrontEndSeam seam;
    seam.answerBox = [](void*, const std::u16string& text, const std::u16string&, uint32_t) {
      askedText = text;
      return answer;
    };
    handheld::SetSeamForTests(seam);
    if (c.input) c.input();
    EXPECT_EQ(MessageBox(window, u"Go on?", u"Info", c.type), c.result);
    EXPECT_EQ(askedText, u"Go on?");
    EXPECT_EQ(handheld::TopModalWindow(), nullptr);
    EXPECT_TRUE(Messages(WM_KEYDOWN).empty());
  }
}

// Timer ticks go on inside the box's loop; the third one taps a button of the box.
TEST(Shell, MessageBoxLoopKeepsDispatchingTicks) {
  // The No button lies right of the middle of the box's bottom row; a lone OK button in the middle.
  static int tapX;
  for (const auto& [type, x, result] : {std::tuple{MB_YESNO, 150, IDNO}, std::tuple{MB_OK, 112, IDOK}}) {
    tapX = x;
    HWND window = FreshRecorder();
    PumpNow();
    static int ticks;
    ticks = 0;
    hook = [](HWND, UINT message, WPARAM, LPARAM) {
      if (message == WM_TIMER && ++ticks == 3) {
        HWND box = handheld::TopModalWindow();
        if (box != nullptr) handheld::Tap(box->rect.left + tapX, box->rect.bottom - 20);
      }
      return false;
    };
    SetTimer(window, 1, 10, nullptr);
    const int got = MessageBox(window, u"Waiting", u"Info", type);
    EXPECT_EQ(got, result);
    EXPECT_EQ(ticks, 3);
    KillTimer(window, 1);
  }
}

// Without a thread nobody can answer a box later: once only ticks come, it gives up with No.
TEST(Shell, ThreadlessBoxWithOnlyTicksEnds) {
  HWND window = FreshRecorder();
  PumpNow();
  SetTimer(window, 1, 1, nullptr);
  EXPECT_EQ(MessageBox(window, u"Anyone?", u"Info", MB_YESNO), IDNO);
  EXPECT_GT(Messages(WM_TIMER).size(), 1000u);
  KillTimer(window, 1);
}

BOOL TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  static RECT* const rect = new RECT{};
  if (message == WM_INITDIALOG) {
    SHINITDLGINFO info{SHIDIM_FLAGS, dialog, SHIDIF_DONEBUTTON | SHIDIF_FULLSCREENNOMENUBAR | SHIDIF_SIPDOWN};
    SHInitDialog(&info);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    GetWindowRect(dialog, rect);
    seen.push_back({dialog, 0x7777, static_cast<WPARAM>(rect->top), static_cast<LPARAM>(rect->bottom)});
    seen.push_back({dialog, 0x7778, Pixel(85, 109), Pixel(86, 109)});
    EndDialog(dialog, 1);
    return TRUE;
  }
  return FALSE;
}

struct DialogCase {
  const char* what;
  std::function<void()> input;
  intptr_t result;
};

const DialogCase kDialogCases[] = {
    {"enter", [] { handheld::PressKey(Key::Enter); }, 1},
    {"escape", [] { handheld::PressKey(Key::Escape); }, 1},
    {"tap on the caption's OK", [] { handheld::Tap(222, 36); }, 1},
    {"tap on the text", [] { handheld::Tap(100, 200); }, 0},
};

TEST(Shell, DialogRunsFullScreenUntilItsProcedureEndsIt) {
  for (const DialogCase& c : kDialogCases) {
    SCOPED_TRACE(c.what);
    HWND window = FreshRecorder();
    PumpNow();
    seen.clear();
    c.input();
    EXPECT_EQ(DialogBoxParam(&kModule, MAKEINTRESOURCE(103), window, TestDialogProc, 0), c.result);
    EXPECT_EQ(handheld::TopModalWindow(), nullptr);
    if (c.result != 1) continue;
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].wParam, 26u);   // full screen below the task bar ...
    EXPECT_EQ(seen[0].lParam, 320);   // ... down to the bottom
    // The 2 x 2 bitmap at dialog units (51, 38): x 85, y 26 + 22 (caption) + 61.
    EXPECT_EQ(seen[1].wParam, 0xF800u);
    EXPECT_EQ(seen[1].lParam, 0x001F);
  }
  FreshRecorder();
  EXPECT_EQ(DialogBoxParam(&kModule, MAKEINTRESOURCE(999), nullptr, TestDialogProc, 0), -1);
}

// A command sent by a front end is a choice from the menu: it is dropped (and counted) while a pop-up
// menu, message box or dialog is open, as Ctrl+A is, so that commands never open one window inside
// another; the program's closing command and a close request arrive whatever is open.
struct OpenCase {
  const char* what;
  bool modal;
  std::function<void()> queueOpening;   // input that opens the window, queued before the commands
  Key closer;                           // queued after them: closes what is open
  std::function<void(HWND window)> run; // runs what is open until the closer ends it
};

const OpenCase kOpenCases[] = {
    {"nothing open", false, nullptr, Key::C, [](HWND) { PumpNow(); }},
    {"the menu bar's pop-up", true, [] { handheld::Tap(10, 305); }, Key::Escape, [](HWND) { PumpNow(); }},
    {"a message box", true, nullptr, Key::Enter, [](HWND window) { MessageBox(window, u"Busy", u"Info", MB_OK); }},
    {"a dialog", true, nullptr, Key::Enter,
     [](HWND window) { DialogBoxParam(&kModule, MAKEINTRESOURCE(103), window, TestDialogProc, 0); }},
};

TEST(Shell, CommandsAreDroppedWhileAMenuBoxOrDialogIsOpenButClosingOnesArrive) {
  for (const OpenCase& c : kOpenCases) {
    SCOPED_TRACE(c.what);
    HWND window = FreshRecorder();
    MakeMenuBar(window);
    PumpNow();
    seen.clear();
    hook = [](HWND, UINT message, WPARAM, LPARAM) { return message == WM_CLOSE; };  // the window stays
    if (c.queueOpening) c.queueOpening();
    handheld::PostCommand(600);
    handheld::PostClosingCommand(601);
    handheld::RequestClose();
    handheld::PressKey(c.closer);
    handheld::PostCommand(602);  // after it closed
    c.run(window);
    PumpNow();
    EXPECT_EQ(handheld::TopModalWindow(), nullptr);
    std::vector<WPARAM> commands;
    for (const Seen& s : seen)
      if (s.window == window && s.message == WM_COMMAND) commands.push_back(s.wParam);
    const std::vector<WPARAM> expected = c.modal ? std::vector<WPARAM>{601, 602} : std::vector<WPARAM>{600, 601, 602};
    EXPECT_EQ(commands, expected);
    EXPECT_EQ(Messages(WM_CLOSE).size(), 1u);
    EXPECT_EQ(handheld::CommandsNotDelivered(), c.modal ? 1u : 0u);
  }
  hook = nullptr;
}

TEST(Shell, ShowingTheBarsRedrawsThemOverTheScreen) {
  HWND window = FreshRecorder();
  MakeMenuBar(window);
  PumpNow();
  auto blacken = [] {
    auto* p = static_cast<uint16_t*>(GXBeginDraw());
    std::fill(p, p + 240 * 320, uint16_t{0});
    GXEndDraw();
  };
  blacken();
  SHFullScreen(window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
  EXPECT_EQ(Pixel(120, 2), 0);
  EXPECT_EQ(Pixel(200, 310), 0);
  SHFullScreen(window, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON | SHFS_SHOWSTARTICON);
  EXPECT_NE(Pixel(120, 2), 0);                 // the task bar's blue
  EXPECT_EQ(Pixel(150, 310), handheld::Rgb(214, 211, 206));  // the menu bar's face
  EXPECT_EQ(Pixel(120, 200), 0);                // the rest is left as the program drew it
  EXPECT_TRUE(SHHandleWMSettingChange(window, 0, 0, nullptr));
}

}  // namespace
