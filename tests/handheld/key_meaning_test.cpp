// What a key does, by what is open when it is delivered, seen from the program's side: the key codes
// its main window gets and the menu commands chosen, for keys queued at once and decided one by one
// on delivery. (Message boxes: shell_test; the same on the handheld's own thread: device_test.)
#include <gtest/gtest.h>

#include <vector>

#include "handheld/keys.h"
#include "handheld/windows.h"
#include "platform/gapi.h"
#include "window_fixture.h"

namespace {

using handheld::Key;
using namespace wintest;

struct KeyCase {
  const char* what;
  std::vector<Key> keys;
  std::vector<WPARAM> program;   // the main window's WM_KEYDOWN codes, in order
  std::vector<WPARAM> commands;  // the menu's commands
};

std::vector<WPARAM> Seen(UINT message) {
  std::vector<WPARAM> out;
  for (const wintest::Seen& s : seen)
    if (s.message == message) out.push_back(s.wParam);
  return out;
}

const KeyCase kCases[] = {
    // Nothing open: every key is the program's, Escape as Start; Enter means nothing.
    {"arrows", {Key::Up, Key::Down, Key::Left, Key::Right},
     {handheld::kKeyUp, handheld::kKeyDown, handheld::kKeyLeft, handheld::kKeyRight}, {}},
    {"A, B, C, Start", {Key::A, Key::B, Key::C, Key::Start},
     {handheld::kKeyA, handheld::kKeyB, handheld::kKeyC, handheld::kKeyStart}, {}},
    {"Escape is Start, Enter nothing", {Key::Escape, Key::Enter}, {handheld::kKeyStart}, {}},
    // The menu open: arrows move in it, Enter chooses, the program's keys are dropped.
    {"menu: down to the first item, enter", {Key::Menu, Key::Down, Key::Enter}, {}, {10}},
    {"menu: the program's keys are dropped", {Key::Menu, Key::A, Key::B, Key::C, Key::Start, Key::Up, Key::Enter},
     {}, {30}},
    // Escape and F10 close it: the next arrow is the program's again.
    {"menu: escape closes", {Key::Menu, Key::Escape, Key::Down}, {handheld::kKeyDown}, {}},
    {"menu: F10 closes", {Key::Menu, Key::Menu, Key::Left}, {handheld::kKeyLeft}, {}},
};

TEST(KeyMeaning, KeysMeanWhatIsOpenWhenTheyAreDelivered) {
  for (const KeyCase& c : kCases) {
    SCOPED_TRACE(c.what);
    HWND window = FreshRecorder();
    SHMENUBARINFO bar{};
    bar.cbSize = 32;
    bar.hwndParent = window;
    bar.nToolBarId = 102;
    bar.hInstRes = &kModule;
    ASSERT_TRUE(SHCreateMenuBar(&bar));
    GXOpenInput();
    PumpNow();
    seen.clear();
    for (Key key : c.keys) handheld::PressKey(key);
    PumpNow();
    EXPECT_EQ(Seen(WM_KEYDOWN), c.program);
    EXPECT_EQ(Seen(WM_COMMAND), c.commands);
    EXPECT_EQ(handheld::TopModalWindow(), nullptr);
  }
}

}  // namespace
