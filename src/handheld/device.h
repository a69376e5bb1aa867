// The emulated handheld as a front end sees it: start it with a program to run on its own thread,
// pass on what the person did, take frames, stop it. This header and FrontEndSeam are the only
// meeting point between the handheld and the front ends (frontend/sdl, frontend/web, frontend/batch),
// which hold a DeviceHandle.
//
// Threads: the program (RunApplication and everything it calls) runs on the handheld's thread. Every
// function here may be called from any other thread: input is queued and decided on the handheld's
// thread when it is delivered; frames leave as raw copies that the front end converts on its own
// thread. Test-only controls live in handheld/test_hooks.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace handheld {

constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 320;
constexpr int kScreenPixels = kScreenWidth * kScreenHeight;

// A display profile: how the device lays its frame buffer out in memory. DisplayProfiles() lists
// them all; a device starts on kDefaultProfile unless told otherwise.
struct DisplayProfile {
  const char* name;          // "portrait565", ...
  const char* description;
  int32_t xPitch;            // bytes
  int32_t yPitch;            // bytes
  uint32_t formatFlags;      // kfDirect565 or kfDirect555 (platform/gapi.h)
};
const std::vector<DisplayProfile>& DisplayProfiles();
inline constexpr const char* kDefaultProfile = "portrait565";
// "5-6-5" or "5-5-5" for a profile's format flags; "" for neither.
const char* PixelFormatName(uint32_t formatFlags);
const DisplayProfile* FindDisplayProfile(const std::string& name);

enum class ClockKind { Real, Virtual };

// The keys a front end reports, whatever it reads them from (a keyboard, on-screen buttons, a
// script): the handheld's eight hardware buttons first (Up .. Start, in this order), then the three a
// desktop adds for menus and boxes (Menu is F10). What each one means is decided by the handheld when
// it delivers the key (key_meaning.h): navigation of an open menu, message box or dialog, or a
// hardware key for the program.
enum class Key { Up, Down, Left, Right, A, B, C, Start, Menu, Enter, Escape };
constexpr int kHardwareKeys = 8;  // Up .. Start

// How a message box is answered without a person: Ask leaves it open for the user.
enum class BoxAnswer { Ask, Ok, Yes, No };

// One screen in screen order: pixel (x, y) at y * 240 + x, RGB565 (5-5-5 profiles widened).
using Screen = std::vector<uint16_t>;

// The device's frame buffer as it is, seen during a seam callback only: kScreenPixels words in the
// profile's layout and pixel format. Valid until the callback returns.
struct FrameView {
  const uint16_t* words = nullptr;
  const DisplayProfile* profile = nullptr;
};

// A raw copy of the frame buffer: what the handheld's thread hands over (a plain copy of the words and
// the profile, nothing converted). Allocated once by its owner and reused for every frame.
struct RawFrame {
  std::vector<uint16_t> words = std::vector<uint16_t>(kScreenPixels);
  const DisplayProfile* profile = nullptr;
  void CopyFrom(const FrameView& view);
};

// Screen order and RGB565 from a raw frame, on whichever thread wants the picture. `out` is resized
// once and then reused.
void ConvertFrame(const RawFrame& frame, Screen* out);
Screen ToScreen(const RawFrame& frame);

// Filled by the chosen front end. Every callback is called on the handheld's thread and must be quick:
// copy what you need and return (a frame: RawFrame::CopyFrom, nothing more).
struct FrontEndSeam {
  void* context = nullptr;
  // A frame the front end asked for with RequestFrame() is ready.
  void (*present)(void* context, const FrameView& frame) = nullptr;
  // Called at every GXEndDraw with the finished frame (for frame dumps); may be null.
  void (*frameDrawn)(void* context, const FrameView& frame) = nullptr;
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
  std::string profile = kDefaultProfile;
  ClockKind clock = ClockKind::Real;
  bool singleInstance = true;              // refuse a second copy per user and device root
};

struct Device;

// A started device, owned: what a front end holds and calls. Movable, not copyable. Every member may
// be called from any thread but the handheld's own (Join, and the waits, never from a seam callback).
// The device it names stays readable (screen, scores) as long as the handle lives, even once another
// device has been made. Destroying the handle joins a program that has ended; one still running (stuck
// in a test) is left running, and the process is ended without it (frontend/core/process_end.h).
class DeviceHandle {
 public:
  DeviceHandle() = default;
  explicit DeviceHandle(std::shared_ptr<Device> device);
  DeviceHandle(DeviceHandle&& other) noexcept = default;
  DeviceHandle& operator=(DeviceHandle&& other) noexcept;
  DeviceHandle(const DeviceHandle&) = delete;
  DeviceHandle& operator=(const DeviceHandle&) = delete;
  ~DeviceHandle();

  explicit operator bool() const { return device_ != nullptr; }
  // True while the program's thread runs.
  bool Running() const;
  // Waits for the program to end and returns its exit code.
  int Join();

  // Input, delivered in order (see the free functions below).
  void Press(Key key);
  void PressCtrl(char letter);
  void Tap(int x, int y);
  void PostCommand(uint32_t id);
  void PostClosingCommand(uint32_t id);
  void RequestClose();
  void RequestFrame();
  uint64_t CommandsNotDelivered() const;

  // Jobs and waits (see the free functions below).
  void RunOnDevice(const std::function<void()>& job);
  template <class F> auto OnDevice(F&& job);
  Screen ScreenNow();
  bool WaitIdle(uint32_t timeoutMs = 0);
  bool WaitInputTaken(uint32_t timeoutMs);
  size_t InputBacklog();
  void RunFor(uint32_t ms);
  // What the program was doing when it ran out of memory, "" when it never did (see below).
  std::string OutOfMemoryWhile() const;

 private:
  std::shared_ptr<Device> device_;
};

// Makes a fresh device (the one before it goes when nothing holds it any more) and runs `program`
// (normally RunApplication) on its thread. An empty handle, with a reason in *error, when the device
// cannot start (bad root, bad profile, or a device that still runs).
DeviceHandle StartDevice(const DeviceOptions& options, const FrontEndSeam& seam, std::function<int()> program,
                         std::string* error);

// The current device, for tests, the perf benchmarks and the thread-less device (test_hooks.h): the
// same calls as a handle's on whichever device was made last. A front end holds its handle instead.
// Waits for the program to end and returns its exit code. The device stays readable (screen, tick
// readings, missing files) until the next one is made.
int JoinDevice();
// True while the program's thread runs; safe on any thread.
bool DeviceRunning();

// Input, from any thread, delivered in order.
// A key (see Key). While a menu, message box or dialog is open the arrows move in it, as a handheld's
// d-pad does, Enter and Escape answer it; A, B, C and Start belong to the program and are not
// delivered while such a window has the focus.
void PressKey(Key key);
void PressCtrl(char letter);           // Ctrl + a letter: an accelerator of the main window
void Tap(int x, int y);                // a stylus tap at a screen pixel
// WM_COMMAND id to the main window, as a person's choice in the menu: like Ctrl+A, it is dropped
// when it finds a pop-up menu, message box or dialog open (a person cannot choose from the menu then),
// so that commands sent faster than the program answers never open one window inside another.
void PostCommand(uint32_t id);
// WM_COMMAND id that closes the program ("Exit", Ctrl+Q's command): delivered whatever is open, as
// RequestClose is, so that a front end can always close the program as "Exit" does.
void PostClosingCommand(uint32_t id);
void RequestClose();                   // WM_CLOSE to the main window (desktop close button)
// How many PostCommand commands this device dropped because a menu, message box or dialog was open.
uint64_t CommandsNotDelivered();

// Asks for one frame: it arrives through FrontEndSeam::present after the next GXEndDraw, or at once
// when the handheld's thread is waiting for work.
void RequestFrame();

// Runs `job` on the handheld's thread at its next quiet moment (while that thread waits for a
// message: between a test's frames, or between the timer ticks of the 3D test, which may fall inside
// a timed stretch) and waits for it to finish. Jobs must therefore be quick copies, never slow work.
// On a thread-less device, or when the program is not running, runs it on the calling thread.
void RunOnDevice(const std::function<void()>& job);
template <class F> auto OnDevice(F&& job);   // returns job()'s result (void allowed)

// A raw copy of the frame buffer as it is now. Call it on the handheld's thread (inside a job of
// RunOnDevice) or when the program is not running; ScreenNow does that for you.
RawFrame GrabFrame();
// The screen as the program left it at its next quiet moment, in screen order.
Screen ScreenNow();

// When frames were presented: the device time (ns since start; the virtual time on a virtual clock) of
// every GXEndDraw since the timeline was last taken, and of the last menu command that reached the
// program, so that a front end can place each frame of a test after the command that started it.
// The handheld reserves room for kFrameTimelineCapacity frames when the device is made, so that a frame
// costs one clock reading and one store (perf/timings_bench.cpp); frames past it are only
// counted in `overflow`. A test draws at most a few hundred frames between two takes.
constexpr size_t kFrameTimelineCapacity = size_t{1} << 16;
struct FrameTimeline {
  uint64_t commandNs = 0;           // the last WM_COMMAND handed to the main window (0: none yet)
  std::vector<uint64_t> presentNs;  // in drawing order
  uint64_t overflow = 0;            // frames drawn while the timeline was full, not recorded
};
// Copies the timeline and empties it (the command's time stays). Call it on the handheld's thread, as a
// job: `handle.OnDevice(handheld::TakeFrameTimeline)`.
FrameTimeline TakeFrameTimeline();

// Waits until the program is idle, or `timeoutMs` passed (0 = no limit). Idle: the handheld's thread
// waits for input (at the top level, or in a menu, message box or dialog waiting for its answer) with
// nothing queued, nothing to repaint, no timer running, and nothing from other threads waiting to be
// delivered. With the virtual clock, time advances to each timer deadline until then. False if the
// program ended or the time ran out.
bool WaitIdle(uint32_t timeoutMs = 0);
// Waits until the program has taken every input queued before the call, or `timeoutMs` passed
// (0 = no limit). False when the program ended or the time ran out. With InputBacklog a caller can
// tell a program that works through a long queue (the backlog shrinks) from one that is stuck.
bool WaitInputTaken(uint32_t timeoutMs);
// How many input events wait to be delivered.
size_t InputBacklog();
// Lets the device run for ms milliseconds (virtual clock: exactly ms, firing due timers in order).
void RunFor(uint32_t ms);

// Which device files a run opened that did not exist before (open-always created them).
std::vector<std::string> MissingFilesOpened();
// What the program was doing when it first ran out of memory and said so (ReportOutOfMemory in
// platform/services.h), as "loading \Program Files\Quorvane\bull.3ds"; "" when it never did. A run
// with such a note has failed: what it drew and scored lacked what could not be made.
std::string OutOfMemoryWhile();
// The active profile.
const DisplayProfile& ActiveProfile();

// OnDevice over any RunOnDevice (the current device's, or a handle's).
template <class Run, class F> auto OnDeviceWith(Run&& run, F&& job) {
  using Result = std::invoke_result_t<F&>;
  if constexpr (std::is_void_v<Result>) {
    run([&job] { job(); });
  } else {
    std::optional<Result> result;
    run([&job, &result] { result.emplace(job()); });
    return std::move(*result);
  }
}

template <class F> auto OnDevice(F&& job) {
  return OnDeviceWith([](const std::function<void()>& f) { RunOnDevice(f); }, std::forward<F>(job));
}

template <class F> auto DeviceHandle::OnDevice(F&& job) {
  return OnDeviceWith([this](const std::function<void()>& f) { RunOnDevice(f); }, std::forward<F>(job));
}

}  // namespace handheld
