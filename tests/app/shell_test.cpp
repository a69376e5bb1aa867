// The main window's routing on a thread-less device: close paths and their message order, the key
// table (first match wins, B before A), the command table, and the timer route chosen by the 3D test's
// running flag and its timer's id.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/resource_ids.h"
#include "bench/explorer.h"
#include "bench/tree.h"
#include "bench/test3d.h"
#include "handheld/device.h"
#include "handheld/test_hooks.h"
#include "platform/gapi.h"
#include "platform/resources.h"
#include "support/fresh_device.h"

namespace {

struct Logged { UINT message; WPARAM wParam; LPARAM lParam; };
// In order of arrival. It is a global because a window procedure is a plain function pointer and
// cannot carry the fixture with it.
std::vector<Logged> logged;

// Records what reaches the main window, then hands it to the real handler.
LRESULT SpyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Logged before the real handler runs, so a message which that handler sends in turn lands after
  // the one that caused it. The expected sequences in the close-path test rely on this order.
  logged.push_back({message, wParam, lParam});
  return MainWindowProc(window, message, wParam, lParam);
}

struct Box { std::u16string text, caption; uint32_t buttons; };
std::vector<Box> boxes;

// Answers every box with OK at once, so a command that shows a modal box returns to the test
// without anyone pressing a button.
handheld::BoxAnswer AnswerOk(void*, const std::u16string& text, const std::u16string& caption, uint32_t buttons) {
  boxes.push_back({text, caption, buttons});
  return handheld::BoxAnswer::Ok;
}

// Gives each test a main window whose class routes through SpyProc, with the log and the box list
// empty.
class Shell : public FreshDevice {
 protected:
  void SetUp() override {
    FreshDevice::SetUp();
    handheld::FrontEndSeam seam;
    seam.answerBox = AnswerOk;
    // Installed before the window exists, so that a box shown as early as its creation would
    // already be answered and recorded.
    handheld::SetSeamForTests(seam);
    logged.clear();
    boxes.clear();
    instanceHandle = AppInstance();
    WNDCLASS spyClass{};
    spyClass.lpfnWndProc = SpyProc;
    spyClass.hInstance = instanceHandle;
    spyClass.lpszClassName = u"ShellSpy";
    RegisterClass(&spyClass);
    window = CreateWindowEx(0, u"ShellSpy", u"Quorvane", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, nullptr, 0, instanceHandle, nullptr);
    ASSERT_NE(window, nullptr);
    // Cleared a second time to drop whatever creating the window sent; a test's log then starts
    // with the first message it sends itself.
    logged.clear();
  }

  std::vector<UINT> Messages() const {
    std::vector<UINT> out;
    for (const Logged& l : logged) out.push_back(l.message);
    return out;
  }

  HWND window = nullptr;
};

TEST_F(Shell, CreationMakesTheMenuBarAndTheTreeTables) {
  EXPECT_NE(menuBar, nullptr);
  // Index 390 is 30 degrees past a full turn. With the scale of 10000 that CosTable[360] shows,
  // the sine 0.5 would be 5000; the expected 4999 means the entry is cut to an integer, not
  // rounded.
  EXPECT_EQ(SinTable[390], 4999);
  EXPECT_EQ(CosTable[360], 10000);
}

// Each case sends a single message, and the whole chain down to WM_DESTROY runs inside that
// SendMessage, so the log is complete when it returns.
TEST_F(Shell, EveryClosePathEndsInDestroyAndQuitZero) {
  struct Case { const char* name; UINT message; WPARAM wParam; std::vector<UINT> expected; };
  const Case cases[] = {
      {"Ctrl+Q", WM_COMMAND, IDM_CLOSE, {WM_COMMAND, WM_ACTIVATE, WM_CLOSE, WM_DESTROY}},
      {"Exit", WM_COMMAND, IDM_EXIT, {WM_COMMAND, WM_CLOSE, WM_DESTROY}},
      {"Start key", WM_KEYDOWN, static_cast<WPARAM>(static_cast<uint16_t>(KeyMap.startKey)),
       {WM_KEYDOWN, WM_CLOSE, WM_DESTROY}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before has destroyed its window, so every case builds a new one and starts with an
    // empty log.
    SetUp();
    EXPECT_EQ(SendMessage(window, c.message, c.wParam, 0), 0);
    EXPECT_EQ(Messages(), c.expected);
    if (c.wParam == IDM_CLOSE) {
      // Ctrl+Q first reports the window inactive, naming itself.
      EXPECT_EQ(logged[1].wParam, WA_INACTIVE);
      EXPECT_EQ(logged[1].lParam, reinterpret_cast<LPARAM>(window));
    }
    MSG msg{};
    bool quit = false;
    // WM_QUIT is picked up from the queue, not from the log: it belongs to no window and so never
    // passes through SpyProc. Its wParam is the exit code.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = true;
        EXPECT_EQ(msg.wParam, 0u);
      }
    }
    EXPECT_TRUE(quit);
  }
}

TEST_F(Shell, KeysGoToTheExplorerFirstMatchWinsBBeforeA) {
  ExplorerState.mode = ModeSquares;
  ExplorerState.explorerShift = 0;
  const int16_t a = KeyMap.aKey;
  // Key codes are signed 16-bit; going through uint16_t keeps a negative one from spreading sign
  // bits into the upper half of wParam.
  SendMessage(window, WM_KEYDOWN, static_cast<uint16_t>(a), 0);
  EXPECT_EQ(ExplorerState.explorerShift, -1) << "A lowers the shift";
  SendMessage(window, WM_KEYDOWN, static_cast<uint16_t>(KeyMap.bKey), 0);
  EXPECT_EQ(ExplorerState.explorerShift, 0) << "B raises it";

  // A code shared by A and B acts as B.
  KeyMap.aKey = KeyMap.bKey;
  SendMessage(window, WM_KEYDOWN, static_cast<uint16_t>(KeyMap.aKey), 0);
  // The shift goes 0, -1, 0 and now 1. Had A been tested first, the shared code would have lowered
  // it to -1 instead.
  EXPECT_EQ(ExplorerState.explorerShift, 1);

  // The key code is the low 16 bits of wParam.
  SendMessage(window, WM_KEYDOWN, 0xABCD0000u | static_cast<uint16_t>(KeyMap.upKey), 0);
  // The step up was taken although the upper half of wParam held 0xABCD; comparing the full value
  // would have matched no key.
  EXPECT_EQ(ExplorerState.explorerY, -10);
}

TEST_F(Shell, KeysInIdleModeAndUnknownKeysChangeNothing) {
  // The premise of the test: in a drawing mode the same keys would move the view or change the
  // shift.
  ASSERT_EQ(ExplorerState.mode, ModeIdle);
  const ExplorerStateRecord before = ExplorerState;
  const TreeParamsRecord treeBefore = TreeParams;
  for (int16_t key : {KeyMap.upKey, KeyMap.downKey, KeyMap.leftKey, KeyMap.rightKey, KeyMap.aKey, KeyMap.bKey}) {
    EXPECT_EQ(SendMessage(window, WM_KEYDOWN, static_cast<uint16_t>(key), 0), 0);
  }
  EXPECT_EQ(SendMessage(window, WM_KEYDOWN, 0x7F, 0), 0) << "no match: the default handling";
  EXPECT_EQ(ExplorerState.mode, before.mode);
  EXPECT_EQ(ExplorerState.explorerX, before.explorerX);
  EXPECT_EQ(ExplorerState.explorerY, before.explorerY);
  EXPECT_EQ(ExplorerState.explorerShift, before.explorerShift);
  EXPECT_EQ(TreeParams.minBranchLength, treeBefore.minBranchLength);
  // Six mapped keys plus the unknown 0x7F make seven, so each key press logged itself and nothing
  // else.
  EXPECT_EQ(Messages().size(), 7u) << "no close or other message followed";
}

TEST_F(Shell, InformationCommandsShowTheirTextsCaptionedInfo) {
  EXPECT_EQ(SendMessage(window, WM_COMMAND, IDM_EXTRA_FEATURES, 0), 0);
  EXPECT_EQ(SendMessage(window, WM_COMMAND, IDM_IPAQ_ISSUES, 0), 0);
  // Both boxes must be there before they are indexed, hence the fatal check.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text,
            u"You can move around the computer generated graphics with the keypad, and zoom in or out with the "
            u"buttons. To start press the C button");
  // The opening is 50 characters long; only it and the ending are compared, not the text between
  // them.
  EXPECT_EQ(boxes[1].text.substr(0, 50), u"The screen will not clean up properly on iPAQs. So");
  const std::u16string ending = u"Please check the readme.txt for more info";
  EXPECT_EQ(boxes[1].text.substr(boxes[1].text.size() - ending.size()), ending);
  for (const Box& b : boxes) {
    EXPECT_EQ(b.caption, u"Info");
    EXPECT_EQ(b.buttons, MB_OK);
  }
}

TEST_F(Shell, UnknownCommandsGetTheDefaultHandling) {
  EXPECT_EQ(SendMessage(window, WM_COMMAND, 40002, 0), 0);
  // The command itself is the only entry, so the handler sent the window nothing further, such as
  // a close.
  EXPECT_EQ(Messages(), std::vector<UINT>{WM_COMMAND});
}

TEST_F(Shell, TicksFollowTheThreeDTestsRunningFlagAndItsTimer) {
  // Not running: an explorer tick, which drifts the tree mode's background one pixel diagonally.
  ExplorerState.mode = ModeTree;
  Scene3D.running = false;
  const int32_t x = ExplorerState.explorerX;
  // Timer 101 ticks twice in this test, and only the running flag differs: here it moves the
  // explorer by one, below it changes neither the explorer nor the frame count.
  SendMessage(window, WM_TIMER, 101, 0);
  EXPECT_EQ(ExplorerState.explorerX, x + 1);
  // Running: only the 3D test's own timer (102) makes a frame; another timer's tick is dropped, and
  // the explorer stays put.
  Scene3D.running = true;
  const int32_t frames = Scene3D.frameCount;
  SendMessage(window, WM_TIMER, 101, 0);
  EXPECT_EQ(ExplorerState.explorerX, x + 1);
  EXPECT_EQ(Scene3D.frameCount, frames);
  SendMessage(window, WM_TIMER, kTimer3D, 0);
  EXPECT_EQ(ExplorerState.explorerX, x + 1);
  // Exactly one frame per tick of kTimer3D, with explorerX still at the value the first tick left.
  EXPECT_EQ(Scene3D.frameCount, frames + 1);
}

// The procedure is called directly with a null dialog handle, so no dialog is opened. TRUE means
// the message was handled; FALSE leaves it to the default dialog handling, as for command 2
// (IDCANCEL).
TEST_F(FreshDevice, AboutDialogHandlesInitAndDoneOnly) {
  EXPECT_EQ(AboutDialogProc(nullptr, WM_INITDIALOG, 0, 0), TRUE);
  EXPECT_EQ(AboutDialogProc(nullptr, WM_PAINT, 0, 0), FALSE);
  EXPECT_EQ(AboutDialogProc(nullptr, WM_COMMAND, 2, 0), FALSE);
}

// A plain TEST, since the resources are constant data and need no device.
TEST(Resources, MenuHasTwelveItemsAndTwoSeparatorsInOrder) {
  const MenuResource* menu = FindMenuResource(AppInstance(), IDR_MENU);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->popupCount, 1u);
  const PopupResource& popup = menu->popups[0];
  // The twelve entries include the two separators (id 0), which leaves ten commands.
  const uint32_t ids[] = {40006, 40008, 40009, 40012, 40014, 0, 40016, 0, 40010, 40015, 40003, 40007};
  // Fatal, because the loop indexes ids by the menu's own count.
  ASSERT_EQ(popup.itemCount, std::size(ids));
  for (size_t i = 0; i < popup.itemCount; ++i) EXPECT_EQ(popup.items[i].id, ids[i]) << i;
  const MenuBarResource* bar = FindMenuBarResource(AppInstance(), IDR_MENU);
  ASSERT_NE(bar, nullptr);
  // Menu 102 with one button, then that button's seven words: image 65534, command 40001, state 4,
  // style 24, text string 40005, the fixed 0 and pop-up index 0. That is 2 + 7 = 9 words.
  const uint16_t words[] = {102, 1, 65534, 40001, 4, 24, 40005, 0, 0};
  ASSERT_EQ(bar->wordCount, std::size(words));
  for (size_t i = 0; i < bar->wordCount; ++i) EXPECT_EQ(bar->words[i], words[i]) << i;
  const DialogResource* about = FindDialogResource(AppInstance(), IDD_ABOUT);
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->controlCount, 5u);
  EXPECT_EQ(std::u16string(about->caption), u"About This and that");
  EXPECT_NE(FindBitmapResource(AppInstance(), IDB_ABOUT), nullptr);
  EXPECT_NE(FindBitmapResource(AppInstance(), IDI_APPICON), nullptr);
}

}  // namespace
