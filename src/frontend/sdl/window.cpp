// The SDL2 desktop window: its loop. The main thread belongs to this file while the window is open: it
// pumps desktop events all the time, passes what the person pressed and tapped on to the handheld
// (keyboard.h), and shows the frames it asks the handheld for, at most one per display refresh and
// never waiting for vsync, so that watching does not slow the benchmark down.
//
// The handheld's thread only touches this file through the seam callbacks, which copy a raw frame or
// set a flag and return at once. They never call SDL: an SDL call there could reach the X connection
// (SDL wakes a waiting main thread through it), and a broken connection must only ever be met on the
// main thread, where it can be handled (x_errors.h). The loop therefore sleeps at most until its next
// frame request is due and picks up whatever arrived meanwhile.
#include "frontend/sdl/window.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/art.h"
#include "frontend/core/frame_mailbox.h"
#include "frontend/core/interrupt.h"
#include "frontend/core/process_end.h"
#include "frontend/core/seam_chain.h"
#include "frontend/echo.h"
#include "frontend/key_map.h"
#include "frontend/screenshot_queue.h"
#include "frontend/sdl/gamepad.h"
#include "frontend/sdl/keyboard.h"
#include "frontend/sdl/overlay.h"
#include "frontend/sdl/present.h"
#include "frontend/sdl/window_stats.h"
#include "frontend/sdl/x_errors.h"

namespace frontend {
namespace {

using handheld::kScreenHeight;
using handheld::kScreenPixels;
using handheld::kScreenWidth;

// How long a device whose display was lost gets to end before the process ends without it.
constexpr int kStopLimitMs = 10000;
// How long the title says that a screenshot failed.
constexpr Uint32 kNoticeMs = 4000;
constexpr const char* kTitle = "Quorvane";
constexpr const char* kTitleNotSaved = "Quorvane - screenshot not saved";
constexpr const char* kTitleBusy = "Quorvane - screenshot not saved: still writing the last ones";

// The present path: how a 240 x 320 RGB565 frame reaches the window, chosen by measurement
// (perf/present_bench.cpp, under Xvfb, scale 2, CPU time of the whole process per present): SDL's
// software renderer into the window's shared-memory image with a 32-bit texture we widen ourselves,
// 0.5 ms; the same with a 16-bit texture, 3.6 ms, and SDL widens 565 without repeating the top bits,
// so most colours differ by one from the PNG shots; the GL renderer (a software GL there), 1.5 to
// 2.4 ms, a 16-bit texture again off by one, and up to a second of start-up. Drawing straight into
// the window's image without a renderer would save another 0.3 ms, not worth a second drawing path.
// QUORVANE_PRESENT=name picks another path, for measuring.
struct PresentPath {
  const char* name;
  bool software;  // SDL's software renderer rather than an accelerated one
  bool widen;     // widen to 32-bit ourselves rather than hand SDL a 16-bit texture
};
constexpr PresentPath kPaths[] = {
    {"software8888", true, true},
    {"software565", true, false},
    {"accel8888", false, true},
    {"accel565", false, false},
};
constexpr const PresentPath& kDefaultPath = kPaths[0];

// Shared between the seam callbacks (handheld's thread), the screenshot writer and the main loop.
struct Shared {
  explicit Shared(const FramePacing& pacing) : frames(pacing) {}
  FrameMailbox frames;
  SeamChain chain;               // ours beside the driver's callbacks
  std::atomic<bool> raise{false};
  std::atomic<bool> exited{false};
  std::atomic<const char*> notice{nullptr};  // a title that tells of a screenshot not saved
};

void OnPresent(void* context, const handheld::FrameView& view) { static_cast<Shared*>(context)->frames.Put(view); }
void OnRaise(void* context) { static_cast<Shared*>(context)->raise = true; }
void OnExited(void* context, int) { static_cast<Shared*>(context)->exited = true; }

// Waits up to limitMs for the device's program to end.
bool WaitForDeviceEnd(handheld::DeviceHandle& device, int limitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (device.Running()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The device of the window that is open, for the X connection's handler.
handheld::DeviceHandle* openDevice = nullptr;

// The X connection broke (x_errors.h), inside one of the loop's SDL calls: nothing of SDL can be used
// any more. The device is closed as the window's close button would, given the time a test needs to
// finish, and the process ends.
[[noreturn]] void StopAfterLostDisplay(const char* why) {
  handheld::DeviceHandle& device = *openDevice;
  device.RequestClose();
  const bool stopped = WaitForDeviceEnd(device, kStopLimitMs);
  if (stopped) device.Join();
  std::fprintf(stderr, "quorvane: %s; %s\n", why,
               stopped ? "the handheld was stopped" : "the handheld did not stop within 10 s");
  EndProcess(1);
}

class Window {
 public:
  Window(const WindowOptions& options, Shared* shared, handheld::DeviceHandle* device)
      : options_(options), shared_(shared), device_(device) {}
  ~Window() { Close(); }

  bool Open(std::string* error);
  void Close();
  // Runs until the device's program has ended or the window was lost; `shown` is called once the
  // window shows its first frame (or has waited a second for one).
  void Loop(const std::function<void()>& shown);
  // Why the window was lost (one line), or "".
  const std::string& lost() const { return lost_; }
  const WindowStats& stats() const { return stats_; }

 private:
  void HandleEvent(const SDL_Event& event);
  void HandleKey(const SDL_KeyboardEvent& key);
  void Send(const KeyAction& action);
  void PollPads(double nowMs);
  void HandleClick(const SDL_MouseButtonEvent& button);
  void ShowFrame();
  void Render();
  void ToggleFullScreen();
  void SaveScreenshot();
  void ShowNotices();
  void Relayout();

  WindowOptions options_;
  Shared* shared_;
  handheld::DeviceHandle* device_;
  PresentPath path_ = kDefaultPath;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::unique_ptr<KeyMapOverlay> overlay_;
  std::vector<uint32_t> wide_;
  std::vector<uint16_t> turned_;  // the turned picture, with --rotate
  Gamepads pads_;
  bool padsStarted_ = false;
  std::string padNotice_;  // a title that tells of a pad connected or removed
  bool haveFrame_ = false;  // a frame is on the texture
  Viewport view_;
  bool dirty_ = true;
  bool shown_ = false;
  bool overlayShown_ = false;
  Uint32 noticeUntil_ = 0;  // the title tells of a failed screenshot until then
  std::string lost_;
  std::unique_ptr<ScreenshotQueue> shots_;
  WindowStats stats_;
};

bool Window::Open(std::string* error) {
  if (const char* name = std::getenv("QUORVANE_PRESENT")) {
    for (const PresentPath& p : kPaths)
      if (std::strcmp(p.name, name) == 0) path_ = p;
  }
  stats_.enabled = StatsWanted();

  int scale = std::max(1, options_.scale);
  const int pictureWidth = PictureWidth(options_.turn), pictureHeight = PictureHeight(options_.turn);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, pictureWidth * scale,
                             pictureHeight * scale, flags);
  if (!window_) {
    *error = std::string("cannot open the window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, pictureWidth, pictureHeight);

  // Icon 101: palette-indexed pixel art, widened to the 32-bit surface SDL wants.
  const BitmapResource& icon = kIcon101;
  if (SDL_Surface* surface =
          SDL_CreateRGBSurfaceWithFormat(0, icon.width, icon.height, 32, SDL_PIXELFORMAT_ARGB8888)) {
    for (int y = 0; y < icon.height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
      for (int x = 0; x < icon.width; ++x) {
        uint8_t index = icon.indexes[y * icon.width + x];
        row[x] = 0xFF000000u | (index < icon.paletteSize ? icon.palette[index] & 0xFFFFFFu : 0u);
      }
    }
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
  }

  Mark("window made");
  // The software renderer draws into the window's shared-memory image; SDL would otherwise put a GL
  // texture behind that image, which costs a second of start-up under a software GL and more CPU per
  // frame. Where no such image exists (no X11 shared memory), the accelerated renderer takes over.
  if (path_.software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  renderer_ = SDL_CreateRenderer(window_, -1, path_.software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, path_.software ? 0 : SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    *error = std::string("cannot draw into the window: ") + SDL_GetError();
    return false;
  }
  Uint32 format = path_.widen ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB565;
  texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, pictureWidth, pictureHeight);
  if (!texture_) {
    *error = std::string("cannot make the screen texture: ") + SDL_GetError();
    return false;
  }
  overlay_ = std::make_unique<KeyMapOverlay>(renderer_);
  Mark("renderer made");
  if (path_.widen) wide_.resize(kScreenPixels);
  if (options_.turn != Turn::None) turned_.resize(kScreenPixels);
  // Pads are a help, not a need: without them the window runs as before, and says so once.
  std::string padError;
  padsStarted_ = pads_.Start(&padError);
  if (!padsStarted_) std::fprintf(stderr, "quorvane: %s\n", padError.c_str());
  // The window stays hidden until the first frame (or a second at most): a second copy of the program,
  // which only raises the first and ends, then never flashes a window, and nobody sees a black one.
  Relayout();
  if (stats_.enabled) stats_.opened = SDL_GetPerformanceCounter();
  return true;
}

void Window::Close() {
  shots_.reset();  // writes what is queued (a few shots at most) and joins its thread
  // A lost window's resources are not handed back to an X server that no longer knows them.
  if (!lost_.empty()) return;
  overlay_.reset();
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

void Window::Relayout() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  view_ = FitScreen(width, height, options_.turn);
  dirty_ = true;
}

void Window::Loop(const std::function<void()>& shown) {
  bool announced = false;
  int refresh = 60;
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) == 0 &&
      mode.refresh_rate > 0)
    refresh = mode.refresh_rate;
  // One request per refresh; half a second without a change: ten a second.
  FramePacing pacing;
  pacing.refreshMs = 1000.0 / refresh;
  pacing.quietFrames = refresh / 2;
  pacing.quietIntervalMs = pacing.refreshMs * std::max(1, refresh / 10);
  shared_->frames.Pace(pacing);
  const double frequency = double(SDL_GetPerformanceFrequency());
  auto nowMs = [frequency] { return double(SDL_GetPerformanceCounter()) * 1000.0 / frequency; };
  const double opened = nowMs();

  for (;;) {
    if (shared_->exited || !device_->Running()) return;
    // A bench under the window that was interrupted: the loop ends the process (process_end.h).
    if (const CancelToken& interrupted = InterruptToken(); interrupted.Cancelled()) EndInterrupted(interrupted.Reason());
    lost_ = WindowLost();
    if (!lost_.empty()) return;
    const double converted = shared_->frames.convertMs();
    if (shared_->frames.Poll(nowMs(), device_)) {
      if (!haveFrame_) Mark("first frame received");
      ShowFrame();
    }
    if (stats_.enabled) stats_.copyNs += (shared_->frames.convertMs() - converted) * 1e6;
    if (!shown_ && (haveFrame_ || nowMs() - opened >= 1000)) {
      shown_ = true;
      SDL_ShowWindow(window_);
      if (options_.fullscreen) SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
      Relayout();
    }
    ShowNotices();
    if (dirty_ && shown_) Render();
    if (shown_ && !announced) {
      announced = true;
      shown();
    }
    if (shared_->raise.exchange(false)) {
      if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
      SDL_RaiseWindow(window_);
    }

    // Sleep until an event arrives or the next request is due; a frame asked for meanwhile is picked
    // up then. While an answer is outstanding, look again every refresh. Until the first frame, look
    // every millisecond: the start-up screen shows as soon as it is drawn, and the handheld's thread
    // never has to wake this loop through SDL.
    const double now = nowMs();
    const double next = shared_->frames.NextRequestMs();
    const double padDue = pads_.NextDueMs() - now;  // a held pad's next repeat
    const double left = std::min(next > now ? next - now : pacing.refreshMs, std::max(0.0, padDue));
    const int timeoutMs = haveFrame_ ? std::clamp(int(std::ceil(left)), 1, 100) : 1;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeoutMs)) {
      HandleEvent(event);
      while (SDL_PollEvent(&event)) HandleEvent(event);
    }
    PollPads(nowMs());
  }
}

void Window::ShowFrame() {
  Uint64 start = stats_.enabled ? SDL_GetPerformanceCounter() : 0;
  const handheld::Screen& frame = shared_->frames.Shown();
  const uint16_t* picture = frame.data();
  if (options_.turn != Turn::None) {
    TurnScreen(frame.data(), turned_.data(), options_.turn);
    picture = turned_.data();
  }
  const int width = PictureWidth(options_.turn);
  if (path_.widen) {
    WidenScreen(picture, wide_.data(), wide_.size());
    SDL_UpdateTexture(texture_, nullptr, wide_.data(), width * 4);
  } else {
    SDL_UpdateTexture(texture_, nullptr, picture, width * 2);
  }
  haveFrame_ = true;
  dirty_ = true;
  if (stats_.enabled) {
    stats_.copyNs += double(SDL_GetPerformanceCounter() - start) * 1e9 / double(SDL_GetPerformanceFrequency());
    ++stats_.frames;
  }
}

void Window::Render() {
  dirty_ = false;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (haveFrame_) {
    SDL_Rect target{view_.x, view_.y, view_.width, view_.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  }
  if (overlayShown_) overlay_->Draw(view_);
  SDL_RenderPresent(renderer_);
  if (stats_.enabled && haveFrame_) {
    stats_.last = SDL_GetPerformanceCounter();
    if (!stats_.firstPresent) {
      stats_.firstPresent = stats_.last;
      Mark("first frame presented");
    }
    ++stats_.presents;
  }
}

void Window::ToggleFullScreen() {
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Relayout();
}

// F12 saves the newest frame the window has, which is what the person sees: no waiting for the
// handheld (busy in a long test, say), nothing asked of its thread. Encoding and writing run on the
// queue's one thread, so the window stays responsive however fast F12 comes; a shot that is not saved,
// failed or refused because earlier ones are still being written, is told in the window's title.
void Window::SaveScreenshot() {
  if (!haveFrame_) {
    std::fprintf(stderr, "quorvane: screenshot not saved: nothing shown yet\n");
    shared_->notice = kTitleNotSaved;
    return;
  }
  if (!shots_) {
    Shared* shared = shared_;
    shots_ = std::make_unique<ScreenshotQueue>(options_.captureDir, [shared](const std::string& path,
                                                                             const std::string& error) {
      if (path.empty()) {
        std::fprintf(stderr, "quorvane: screenshot not saved: %s\n", error.c_str());
        shared->notice = kTitleNotSaved;
      } else {
        std::fprintf(stdout, "quorvane: screenshot saved to %s\n", EchoText(path, kEchoPathChars).c_str());
        std::fflush(stdout);
      }
    });
  }
  std::string why;
  if (!shots_->Add(shared_->frames.Shown(), &why)) {
    std::fprintf(stderr, "quorvane: screenshot not saved: %s\n", why.c_str());
    shared_->notice = kTitleBusy;
  }
}

void Window::ShowNotices() {
  if (const char* title = shared_->notice.exchange(nullptr)) {
    SDL_SetWindowTitle(window_, title);
    noticeUntil_ = SDL_GetTicks() + kNoticeMs;
  } else if (!padNotice_.empty()) {
    SDL_SetWindowTitle(window_, (std::string(kTitle) + " - " + padNotice_).c_str());
    padNotice_.clear();
    noticeUntil_ = SDL_GetTicks() + kNoticeMs;
  } else if (noticeUntil_ != 0 && SDL_TICKS_PASSED(SDL_GetTicks(), noticeUntil_)) {
    SDL_SetWindowTitle(window_, kTitle);
    noticeUntil_ = 0;
  }
}

void Window::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    // SDL_QUIT is not handled: with signal handlers off it only follows the window's own close
    // request, which would otherwise reach the handheld twice.
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          device_->RequestClose();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          Relayout();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          dirty_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      HandleKey(event.key);
      break;
    case SDL_MOUSEBUTTONDOWN:
      HandleClick(event.button);
      break;
    case SDL_JOYDEVICEADDED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      if (padsStarted_) {
        const std::string line = pads_.Handle(event);
        if (!line.empty()) {
          std::fprintf(stderr, "quorvane: %s\n", line.c_str());
          padNotice_ = line;
        }
      }
      break;
    default:
      break;
  }
}

// Keys go to the handheld in the order they were typed, at once: it decides what each one means when
// it gets to it, so "F10 Down Down Return" typed at full speed still chooses in the menu F10 opened.
void Window::HandleKey(const SDL_KeyboardEvent& key) {
  if (overlayShown_) {  // the key that closes the key map does nothing else
    if (!key.repeat) {
      overlayShown_ = false;
      dirty_ = true;
    }
    return;
  }
  Send(MapKey(key.keysym.sym, key.keysym.mod, key.repeat != 0));
}

// What the pads hold, as the keys they stand for: the same path as the keyboard's.
void Window::PollPads(double nowMs) {
  if (!padsStarted_) return;
  for (const PressedKey& press : pads_.Poll(nowMs)) {
    if (overlayShown_) {  // as a key, the first pad press only closes the key map
      if (!press.repeat) {
        overlayShown_ = false;
        dirty_ = true;
      }
      continue;
    }
    Send(MapWindowKey(press));
  }
}

// An action of a key: the window's own, or a key for the handheld (its arrows turned back with
// --rotate, so that up on the turned picture is up for the person).
void Window::Send(const KeyAction& action) {
  switch (action.kind) {
    case KeyAction::Kind::Nothing:
      return;
    case KeyAction::Kind::FullScreen:
      ToggleFullScreen();
      return;
    case KeyAction::Kind::ShowKeyMap:
      overlayShown_ = true;
      dirty_ = true;
      return;
    case KeyAction::Kind::Screenshot:
      SaveScreenshot();
      return;
    case KeyAction::Kind::Key:
      device_->Press(TurnArrow(action.key, options_.turn));
      break;
    case KeyAction::Kind::Ctrl:
      device_->PressCtrl(action.letter);
      break;
  }
  shared_->frames.InputSent();
}

void Window::HandleClick(const SDL_MouseButtonEvent& button) {
  if (button.button != SDL_BUTTON_LEFT) return;
  if (overlayShown_) {  // the click that closes the key map does nothing else
    overlayShown_ = false;
    dirty_ = true;
    return;
  }
  // Window coordinates to output pixels (they differ on high-density displays), then to the screen.
  int windowWidth = 1, windowHeight = 1, outputWidth = 1, outputHeight = 1;
  SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  int x = int(int64_t(button.x) * outputWidth / std::max(1, windowWidth));
  int y = int(int64_t(button.y) * outputHeight / std::max(1, windowHeight));
  int screenX = 0, screenY = 0;
  if (WindowToScreen(view_, x, y, &screenX, &screenY)) {
    device_->Tap(screenX, screenY);
    shared_->frames.InputSent();
  }
}

// The displays the environment names. A relative WAYLAND_DISPLAY is a name in XDG_RUNTIME_DIR, so
// without that folder it names nothing reachable.
struct NamedDisplays {
  const char* x11 = nullptr;      // DISPLAY, when set
  const char* wayland = nullptr;  // WAYLAND_DISPLAY, when it can be looked for
  bool waylandWithoutRuntime = false;
};

NamedDisplays FindNamedDisplays() {
  NamedDisplays named;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (x11 && *x11) named.x11 = x11;
  if (wayland && *wayland) {
    if (wayland[0] == '/' || (runtime && runtime[0] == '/')) named.wayland = wayland;
    named.waylandWithoutRuntime = !named.wayland;
  }
  return named;
}

// SDL's own settings for a window that watches a benchmark: Ctrl+C in the terminal ends the process
// as usual, the screen saver may run, and nothing waits for vsync. Unless the person chose a video
// driver (SDL_VIDEODRIVER), SDL looks only for the kind of display the environment names: its probe of
// the other kind would print that library's complaint (libwayland's "XDG_RUNTIME_DIR is invalid or
// not set") before our own line when the named display cannot be opened.
void SetHints(const NamedDisplays& named) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER);  // the environment variable too
  if (chosen && *chosen) return;
  if (named.x11 && !named.wayland) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_DEFAULT);
  if (named.wayland && !named.x11) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "wayland", SDL_HINT_DEFAULT);
}

// Starts SDL's video with our settings and X error handlers. SDL counts the starts: each one is
// ended by its own SDL_QuitSubSystem, or by SDL_Quit.
bool StartVideo(std::string* reason) {
  const NamedDisplays named = FindNamedDisplays();
  SetHints(named);
  InstallXErrorHandlers();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  if (reason) {
    const char* only = named.x11 && !named.wayland ? named.x11 : named.wayland && !named.x11 ? named.wayland : nullptr;
    const std::string which = only ? " " + EchoText(only) : "";
    *reason = "cannot open the display" + which + " (" + SDL_GetError() + ")";
  }
  return false;
}

}  // namespace

bool WindowAvailable(std::string* reason) {
  const NamedDisplays named = FindNamedDisplays();
  if (!named.x11 && !named.wayland) {
    if (reason) {
      *reason = named.waylandWithoutRuntime ? "no display (WAYLAND_DISPLAY names no path and XDG_RUNTIME_DIR is not set)"
                                            : "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    }
    return false;
  }
  if (!StartVideo(reason)) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
    std::string name = driver ? driver : "none";
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (reason && (!chosen || !*chosen) && named.x11)
      *reason = "cannot open the display " + EchoText(named.x11) + " (SDL fell back to its " + name + " driver)";
    else if (reason)
      *reason = "no display (SDL's video driver is " + name + ")";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  // Stays initialised for RunWindow (SDL counts the initialisations).
  return true;
}

int RunWindow(const WindowOptions& options, const handheld::DeviceOptions& device, handheld::FrontEndSeam seam,
              std::function<int()> program, std::function<void(handheld::DeviceHandle&)> driver, std::string* error) {
  Mark("window front end entered");
  if (!StartVideo(error)) return 1;
  Shared shared{FramePacing{}};
  shared.chain.outer = seam;
  shared.chain.ours.context = &shared;
  shared.chain.ours.present = OnPresent;
  shared.chain.ours.raise = OnRaise;
  shared.chain.ours.exited = OnExited;
  std::string failure;
  std::string lost;
  std::string memoryError;
  int exitCode = 1;
  {
    handheld::DeviceHandle handle;
    Window window(options, &shared, &handle);
    if (window.Open(&failure)) {
      handle = handheld::StartDevice(device, shared.chain.Seam(), std::move(program), &failure);
      if (handle) {
        Mark("device started");
        openDevice = &handle;
        OnDisplayLost(StopAfterLostDisplay);
        // The driver starts once the window shows its first frame, so that the window's own start-up
        // (mapping, first draws) does not run beside the driver's first test and cost it time.
        std::thread driverThread;
        window.Loop([&] {
          if (driver) driverThread = std::thread(std::move(driver), std::ref(handle));
        });
        lost = window.lost();
        if (!lost.empty()) {
          // The window is gone but the X server is not: the device is closed as the close button
          // would, and given the time a test needs to end.
          handle.RequestClose();
          if (!WaitForDeviceEnd(handle, kStopLimitMs)) {
            std::fprintf(stderr, "quorvane: %s; the handheld did not stop within 10 s\n", lost.c_str());
            EndProcess(1);
          }
        }
        if (driverThread.joinable()) driverThread.join();
        exitCode = handle.Join();
        memoryError = batch::OutOfMemoryError(handle);
        ClosingWindow();
        OnDisplayLost(nullptr);
        openDevice = nullptr;
        PrintStats(window.stats());
      }
    }
  }
  if (lost.empty()) SDL_Quit();
  if (!lost.empty()) {
    if (error) *error = lost + "; the handheld was stopped";
    return 1;
  }
  if (!failure.empty()) {
    if (error) *error = failure;
    return 1;
  }
  // What it drew lacked what could not be made: the run failed, whatever the program returned.
  if (!memoryError.empty()) {
    if (error) *error = memoryError;
    return 1;
  }
  return exitCode;
}

std::string WindowWatcher::Watch(const handheld::DeviceOptions& device, const handheld::FrontEndSeam& seam,
                                 std::function<int()> program, std::function<void(handheld::DeviceHandle&)> drive) {
  std::string error;
  RunWindow(options_, device, seam, std::move(program), std::move(drive), &error);
  return error;
}

}  // namespace frontend
