// The emulated handheld as a front end sees it: start it with a program to run on its own thread,
// feed it input, ask it for frames, stop it. This header and FrontEndSeam are the only meeting point
// between the handheld and the front ends (frontend/sdl, frontend/batch).
//
// Threads: the application (RunApplication and everything it calls) runs on the handheld's thread.
// Every function here except the Device*ForTests ones may be called from any other thread; they only
// queue input or exchange copies, never touch what the application is drawing.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace handheld {

constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 320;
constexpr int kScreenPixels = kScreenWidth * kScreenHeight;

// A display profile: how the device lays its frame buffer out in memory.
struct DisplayProfile {
  const char* name;          // "portrait565", "rotated565", "portrait555", "inverted565"
  const char* description;
  int32_t xPitch;            // bytes
  int32_t yPitch;            // bytes
  uint32_t formatFlags;      // 0x80 5-6-5, 0x40 5-5-5
};
const std::vector<DisplayProfile>& DisplayProfiles();
const DisplayProfile* FindDisplayProfile(const std::string& name);

enum class ClockKind { Real, Virtual };

// Hardware keys as a front end names them.
enum class Key { Up, Down, Left, Right, A, B, C, Start };

// How a message box is answered without a person: Ask leaves it open for the user.
enum class BoxAnswer { Ask, Ok, Yes, No };

// One screen in screen order: pixel (x, y) at y * 240 + x, RGB565 (5-5-5 profiles widened).
using Screen = std::vector<uint16_t>;

// Filled by the chosen front end. Every callback is called on the handheld's thread and must be quick.
struct FrontEndSeam {
  void* context = nullptr;
  // A frame the front end asked for with RequestFrame() is ready: `screen` is a copy it may keep.
  void (*present)(void* context, const Screen& screen) = nullptr;
  // Called at every GXEndDraw with the finished frame in screen order (for frame dumps); may be null.
  void (*frameDrawn)(void* context, const Screen& screen) = nullptr;
  // A second copy of the program asked this one to come to the front.
  void (*raise)(void* context) = nullptr;
  // A message box opened: return the answer, or BoxAnswer::Ask to leave it open for the user.
  BoxAnswer (*answerBox)(void* context, const std::u16string& text, const std::u16string& caption,
                         uint32_t buttons) = nullptr;
  // The program left its message loop with this exit code (the handheld's thread ends next).
  void (*exited)(void* context, int exitCode) = nullptr;
};

struct DeviceOptions {
  std::string deviceRoot;                  // host folder that holds the device's files
  std::string profile = "portrait565";
  ClockKind clock = ClockKind::Real;
  bool singleInstance = true;              // refuse a second copy per user and device root
};

// Starts the handheld and runs `program` (normally RunApplication) on its thread.
// Returns false, with a reason in *error, when the device cannot start (bad root, bad profile).
bool StartDevice(const DeviceOptions& options, const FrontEndSeam& seam, std::function<int()> program,
                 std::string* error);
// Waits for the program to end and returns its exit code.
int JoinDevice();
// True while the program's thread runs.
bool DeviceRunning();

// Input, from any thread.
void PressKey(Key key);                         // a hardware key: key-down to the main window
void PressCtrl(char letter);                    // Ctrl + letter, through the accelerator table
void Tap(int x, int y);                         // a stylus tap at a screen pixel
void PostCommand(uint32_t id);                  // WM_COMMAND id to the main window
void RequestClose();                            // WM_CLOSE to the main window (desktop close button)
// Desktop-keyboard navigation of what the window system shows: opens the menu (F10), moves in it,
// chooses (Enter), cancels (Esc); in a message box Enter = OK/Yes, Esc = No.
enum class NavKey { OpenMenu, Up, Down, Left, Right, Enter, Escape };
void Navigate(NavKey key);
// True when a menu, message box or dialog is open (the front end routes keys by it).
bool ModalOpen();

// Frames, from any thread: ask for one copy; it arrives through FrontEndSeam::present after the next
// GXEndDraw, or at once when the window system has drawn and the queue is idle.
void RequestFrame();
// A copy of the current screen, taken on the handheld's thread at a quiet moment (waits for it).
Screen CaptureScreen();

// Runs `job` on the handheld's thread at its next quiet moment (while that thread waits for a
// message, never inside a test's timed stretch) and waits for it to finish. On a thread-less
// device, or when the program is not running, runs it on the calling thread.
void RunOnDevice(const std::function<void()>& job);
template <class F> auto OnDevice(F&& job);   // returns job()'s result (void allowed)

// Waits until the program is idle: its thread waits for a message at the top level with nothing
// queued and no timer running. With the virtual clock, time advances to each timer deadline until
// then. False if the program ended or `timeoutMs` passed first (0 = no limit).
bool WaitIdle(uint32_t timeoutMs = 0);
// Lets the device run for ms milliseconds (virtual clock: exactly ms, firing due timers in order).
void RunFor(uint32_t ms);

// Which device files a run opened that did not exist before (open-always created them).
std::vector<std::string> MissingFilesOpened();
// The active profile.
const DisplayProfile& ActiveProfile();

// For unit tests of the benchmark code: makes a device without a thread, so that GAPI, the window
// system and the clock work on the calling thread. Resets all handheld state, opens the display and
// fills the system's DisplayInfo and KeyMap copies as start-up would.
void ResetDeviceForTests(const std::string& profile = "portrait565", ClockKind clock = ClockKind::Virtual);
void AdvanceVirtualClockForTests(uint32_t ms);
// The screen in screen order, read through the pitches (tests).
Screen ScreenForTests();
// The seam of a thread-less device (answerBox, frameDrawn, present); empty after each reset.
void SetSeamForTests(const FrontEndSeam& seam);
// While set, GXBeginDraw returns null (a display that cannot be locked).
void SetBeginDrawFailsForTests(bool fails);

template <class F>
auto OnDevice(F&& job) {
  using Result = std::invoke_result_t<F&>;
  if constexpr (std::is_void_v<Result>) {
    RunOnDevice([&job] { job(); });
  } else {
    std::optional<Result> result;
    RunOnDevice([&] { result.emplace(job()); });
    return std::move(*result);
  }
}

}  // namespace handheld
