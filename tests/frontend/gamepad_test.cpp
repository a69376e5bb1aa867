// Gamepads: the held controls' presses and their repeat, the stick's dead zone, the key each control
// stands for (rows of the key map), SDL's pads coming and going (SDL's virtual joystick, no hardware),
// and the handheld's screen after each pad control equal to its screen after the matching key.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "frontend/core/bench_request.h"
#include "frontend/core/program.h"
#include "frontend/gamepad.h"
#include "frontend/key_map.h"
#include "frontend/sdl/gamepad.h"
#include "frontend/sdl/keyboard.h"
#include "frontend/web/pad_standard.h"
#include "support/fresh_device.h"

namespace {

using frontend::HeldBit;
using frontend::PadControl;
using frontend::PadHeld;
using frontend::PressedKey;
using frontend::WindowKey;

std::string Words(const std::vector<PressedKey>& presses) {
  std::string out;
  for (const PressedKey& p : presses) {
    out += out.empty() ? "" : " ";
    out += p.key == WindowKey::Up ? "up" : p.key == WindowKey::Down ? "down" : p.key == WindowKey::Letter ? std::string(1, p.letter)
         : p.key == WindowKey::Escape ? "esc" : "?";
    if (p.repeat) out += "*";
  }
  return out;
}

TEST(PadRepeat, HeldControlsRepeatAsHeldKeysDo) {
  const PadHeld up = HeldBit(PadControl::Up), a = HeldBit(PadControl::A), down = HeldBit(PadControl::StickDown);
  struct Step {
    PadHeld held;
    double ms;
    const char* presses;  // '*' marks a repeat
  };
  const Step steps[] = {
      {0, 0, ""},
      {up, 10, "up"},
      {up, 409, ""},               // the delay is 400 ms
      {up, 410, "up*"},
      {up, 489, ""},               // then every 80 ms
      {up | a, 490, "a up*"},      // newly held first, then the repeats due
      {up | a, 2000, "up* a*"},    // late: one repeat each, no backlog
      {up | a, 2001, ""},
      {a, 2080, "a*"},             // up let go: no more of it
      {a | down, 2100, "down"},    // the stick is an arrow too
      {0, 2200, ""},
      {up, 2300, "up"},            // held again: a press, not a repeat
  };
  frontend::PadRepeat repeat;
  for (const Step& step : steps)
    EXPECT_EQ(Words(repeat.Update(step.held, step.ms)), step.presses) << "at " << step.ms << " ms";
  EXPECT_EQ(repeat.NextDueMs(), 2700);
  repeat.Update(0, 2400);
  EXPECT_EQ(repeat.NextDueMs(), std::numeric_limits<double>::infinity());
}

TEST(PadRepeat, TheStickCountsPastHalfWay) {
  struct Case {
    double x, y;
    PadHeld held;
  };
  const Case cases[] = {
      {0, 0, 0},
      {0.49, -0.49, 0},
      {0.5, 0, HeldBit(PadControl::StickRight)},
      {-1, 0, HeldBit(PadControl::StickLeft)},
      {0, -0.7, HeldBit(PadControl::StickUp)},
      {0, 1, HeldBit(PadControl::StickDown)},
      {-0.8, 0.8, HeldBit(PadControl::StickLeft) | HeldBit(PadControl::StickDown)},
  };
  for (const Case& c : cases) EXPECT_EQ(frontend::StickHeld(c.x, c.y), c.held) << c.x << ", " << c.y;
}

// Every control but the right shoulder stands for a key the handheld gets (never one of a front end's
// own, which the page would have to act on), and the table names each control once.
TEST(PadKey, EveryControlStandsForAHandheldKey) {
  using Kind = frontend::KeyAction::Kind;
  for (int i = 0; i < frontend::kPadControls; ++i) {
    const auto control = static_cast<PadControl>(i);
    const frontend::KeyAction action = frontend::MapWindowKey(frontend::PadKey(control));
    if (control == PadControl::RightShoulder) {
      EXPECT_EQ(action.kind, Kind::Nothing);
    } else {
      EXPECT_TRUE(action.kind == Kind::Key || action.kind == Kind::Ctrl) << "control " << i;
    }
  }
}

// The page's pads: the standard mapping's button indexes and left stick, a NaN axis leaning nowhere.
TEST(PadStandard, TheStandardMappingNamesTheControls) {
  struct Case {
    uint32_t pressed;
    double x, y;
    PadHeld held;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {0, 0, 0, 0},
      {1u << 0 | 1u << 1 | 1u << 2 | 1u << 3, 0, 0,
       HeldBit(PadControl::A) | HeldBit(PadControl::B) | HeldBit(PadControl::X) | HeldBit(PadControl::Y)},
      {1u << 4 | 1u << 5 | 1u << 8 | 1u << 9, 0, 0,
       HeldBit(PadControl::LeftShoulder) | HeldBit(PadControl::RightShoulder) | HeldBit(PadControl::Back) |
           HeldBit(PadControl::Start)},
      {1u << 12 | 1u << 13 | 1u << 14 | 1u << 15, 0, 0,
       HeldBit(PadControl::Up) | HeldBit(PadControl::Down) | HeldBit(PadControl::Left) | HeldBit(PadControl::Right)},
      {1u << 6 | 1u << 7 | 1u << 10 | 1u << 11 | 1u << 16 | 1u << 31, 0, 0, 0},  // triggers, stick clicks, home
      {0, -1, 0.9, HeldBit(PadControl::StickLeft) | HeldBit(PadControl::StickDown)},
      {0, nan, nan, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(webpage::StandardPadHeld(c.pressed, c.x, c.y), c.held) << std::hex << c.pressed;
}

// SDL with only its joystick parts, for virtual pads.
class VirtualPads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(SDL_VERSION_ATLEAST(2, 0, 14), 1);
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    std::string error;
    ASSERT_TRUE(pads.Start(&error)) << error;
  }
  void TearDown() override {
    for (SDL_Joystick* joystick : opened) SDL_JoystickClose(joystick);
    while (SDL_NumJoysticks() > 0 && SDL_JoystickDetachVirtual(0) == 0) {
    }
    SDL_Quit();
  }
  // Unplugs the virtual pad `joystick`.
  void Detach(SDL_Joystick* joystick) {
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    SDL_JoystickClose(joystick);
    std::erase(opened, joystick);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) {
        ASSERT_EQ(SDL_JoystickDetachVirtual(i), 0) << SDL_GetError();
      }
    }
  }
  // A virtual pad with every button and axis of a game controller; its joystick, to press on.
  SDL_Joystick* Attach(SDL_JoystickType type = SDL_JOYSTICK_TYPE_GAMECONTROLLER) {
    const int index = SDL_JoystickAttachVirtual(type, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    EXPECT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    EXPECT_NE(joystick, nullptr) << SDL_GetError();
    opened.push_back(joystick);
    return joystick;
  }
  // The lines the pads' events gave.
  std::vector<std::string> Pump() {
    std::vector<std::string> lines;
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      const std::string line = pads.Handle(event);
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }
  frontend::Gamepads pads;
  std::vector<SDL_Joystick*> opened;
};

TEST_F(VirtualPads, APadConnectedOrRemovedWhileRunningIsToldAndUsed) {
  SDL_Joystick* first = Attach();
  EXPECT_EQ(Pump(), std::vector<std::string>{"gamepad connected: Virtual Controller"});
  EXPECT_EQ(pads.Count(), 1u);
  SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_A, 1);
  Pump();
  EXPECT_EQ(Words(pads.Poll(0)), "a");

  // A second pad at once: what either holds is held.
  SDL_Joystick* second = Attach();
  EXPECT_EQ(Pump(), std::vector<std::string>{"gamepad connected: Virtual Controller"});
  SDL_JoystickSetVirtualAxis(second, SDL_CONTROLLER_AXIS_LEFTY, 32767);
  Pump();
  EXPECT_EQ(Words(pads.Poll(10)), "down");

  // The first removed while its A is held: A is let go, the second's stick still holds.
  Detach(first);
  EXPECT_EQ(Pump(), std::vector<std::string>{"gamepad removed: Virtual Controller"});
  EXPECT_EQ(pads.Count(), 1u);
  EXPECT_EQ(Words(pads.Poll(20)), "");
  EXPECT_EQ(pads.NextDueMs(), 410);  // the stick's repeat goes on
}

TEST_F(VirtualPads, AJoystickWithoutAMappingIsNotUsedAndSaidSo) {
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 1, 1, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  const std::vector<std::string> lines = Pump();
  if (SDL_IsGameController(index)) GTEST_SKIP() << "this SDL maps every virtual joystick";
  EXPECT_EQ(lines, std::vector<std::string>{"gamepad without a mapping, not used: Virtual Joystick"});
  EXPECT_EQ(pads.Count(), 0u);
}

// The handheld's screen after each pad control equals its screen after the key it stands for, pressed
// on the keyboard: the pad's press made from a virtual pad's button or stick, the key's from SDL's key
// code, each on a device of its own that got the same keys before.
struct PadCase {
  const char* what;
  std::vector<SDL_Keycode> before;  // typed first, on both devices
  SDL_GameControllerButton button;  // SDL_CONTROLLER_BUTTON_INVALID: the stick, pushed down
  SDL_Keycode key;
  Uint16 mod;
};

handheld::Screen ScreenAfter(const std::vector<SDL_Keycode>& before, const std::function<void(handheld::DeviceHandle&)>& act) {
  ResetProgramRecords();
  handheld::DeviceOptions options;
  options.deviceRoot = QUORVANE_SOURCE_DIR "/device";
  options.clock = handheld::ClockKind::Virtual;
  options.singleInstance = false;
  std::string error;
  handheld::DeviceHandle device = handheld::StartDevice(options, {}, frontend::RunProgram, &error);
  EXPECT_TRUE(device) << error;
  if (!device) return {};
  EXPECT_TRUE(device.WaitIdle(60000));
  for (SDL_Keycode key : before) {
    const frontend::KeyAction action = frontend::MapKey(key, KMOD_NONE, false);
    device.Press(action.key);
    EXPECT_TRUE(device.WaitIdle(60000));
  }
  act(device);
  EXPECT_TRUE(device.WaitIdle(60000));
  handheld::Screen screen = device.ScreenNow();
  device.PostClosingCommand(frontend::kExitCommand);
  device.Join();
  return screen;
}

void Send(handheld::DeviceHandle& device, const frontend::KeyAction& action) {
  if (action.kind == frontend::KeyAction::Kind::Key) device.Press(action.key);
  if (action.kind == frontend::KeyAction::Kind::Ctrl) device.PressCtrl(action.letter);
}

TEST_F(VirtualPads, EachControlLeavesTheScreenItsKeyLeaves) {
  const PadCase cases[] = {
      {"Back opens the menu as F10", {}, SDL_CONTROLLER_BUTTON_BACK, SDLK_F10, KMOD_NONE},
      {"the d-pad moves in the menu", {SDLK_F10}, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDLK_DOWN, KMOD_NONE},
      {"the stick moves in the menu", {SDLK_F10, SDLK_DOWN}, SDL_CONTROLLER_BUTTON_INVALID, SDLK_DOWN, KMOD_NONE},
      {"Y chooses in the menu as Enter", {SDLK_F10, SDLK_DOWN}, SDL_CONTROLLER_BUTTON_Y, SDLK_RETURN, KMOD_NONE},
      {"Start closes the menu as Esc", {SDLK_F10}, SDL_CONTROLLER_BUTTON_START, SDLK_ESCAPE, KMOD_NONE},
      {"the left shoulder opens About as Ctrl+A", {}, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDLK_a, KMOD_CTRL},
      {"A", {}, SDL_CONTROLLER_BUTTON_A, SDLK_a, KMOD_NONE},
      {"B", {}, SDL_CONTROLLER_BUTTON_B, SDLK_b, KMOD_NONE},
      {"X is C", {}, SDL_CONTROLLER_BUTTON_X, SDLK_c, KMOD_NONE},
      {"the d-pad's up", {}, SDL_CONTROLLER_BUTTON_DPAD_UP, SDLK_UP, KMOD_NONE},
  };
  SDL_Joystick* pad = Attach();
  Pump();
  double now = 0;
  for (const PadCase& c : cases) {
    SCOPED_TRACE(c.what);
    const handheld::Screen before = ScreenAfter(c.before, [](handheld::DeviceHandle&) {});
    const handheld::Screen byKey = ScreenAfter(c.before, [&](handheld::DeviceHandle& device) {
      Send(device, frontend::MapKey(c.key, c.mod, false));
    });
    const handheld::Screen byPad = ScreenAfter(c.before, [&](handheld::DeviceHandle& device) {
      if (c.button == SDL_CONTROLLER_BUTTON_INVALID)
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 30000);
      else
        SDL_JoystickSetVirtualButton(pad, c.button, 1);
      Pump();
      const std::vector<PressedKey> presses = pads.Poll(now += 1000);
      EXPECT_EQ(presses.size(), 1u);
      for (const PressedKey& press : presses) Send(device, frontend::MapWindowKey(press));
      SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
      SDL_JoystickSetVirtualButton(pad, c.button, 0);
      Pump();
      EXPECT_EQ(pads.Poll(now += 1000).size(), 0u);
    });
    ASSERT_EQ(byKey.size(), handheld::kScreenPixels);
    EXPECT_TRUE(byPad == byKey);
    // The comparison means something: these keys change the screen they meet (A, B, C and up do
    // nothing on the start screen, and still must do the same nothing).
    if (c.button != SDL_CONTROLLER_BUTTON_A && c.button != SDL_CONTROLLER_BUTTON_B &&
        c.button != SDL_CONTROLLER_BUTTON_X && c.button != SDL_CONTROLLER_BUTTON_DPAD_UP) {
      EXPECT_FALSE(byKey == before);
    }
  }
}

}  // namespace
