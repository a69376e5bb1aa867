// The SDL2 desktop window. The main thread belongs to this file while the window is open: it pumps
// desktop events all the time, turns them into the handheld's input, and shows the frames it asks the
// handheld for, at most one per display refresh and never waiting for vsync, so that watching does not
// slow the benchmark down. The handheld's thread only ever touches this file through the seam
// callbacks, which copy a frame or post an SDL user event and return at once.
#include "frontend/sdl/window.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "app/art.h"
#include "frontend/png_writer.h"
#include "frontend/sdl/key_map_sheet.h"
#include "frontend/sdl/present.h"

namespace frontend {
namespace {

using handheld::kScreenHeight;
using handheld::kScreenPixels;
using handheld::kScreenWidth;

// One line per key: the keys, a tab, what they do. The F1 overlay draws the two columns apart.
constexpr char kKeyMap[] =
    "Mouse\tstylus: tap menus, buttons, dialogs\n"
    "Arrows\tup, down, left, right keys\n"
    "A, B, C\thardware keys A, B, C\n"
    "Esc\tStart key (closes the program)\n"
    "Ctrl+A\tAbout\n"
    "Ctrl+Q\tclose the program\n"
    "F10\topen the menu\n"
    "Arrows, Enter\tchoose in the menu (Esc closes it)\n"
    "Enter, Esc\tmessage box: OK or Yes, No\n"
    "F1\tshow this key map\n"
    "F11, Alt+Enter\tfull screen on / off\n"
    "F12\tsave a screenshot (quorvane-NNNN.png)\n";

using KeyLine = KeyMapEntry;
std::vector<KeyLine> KeyMapLines() {
  std::vector<KeyLine> lines;
  for (const char* p = kKeyMap; *p;) {
    const char* end = std::strchr(p, '\n');
    std::string line(p, end ? end : p + std::strlen(p));
    size_t tab = line.find('\t');
    lines.push_back({line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1)});
    p = end ? end + 1 : p + line.size();
  }
  return lines;
}

// What the handheld's thread tells the main thread, as the `code` of one registered SDL user event.
enum UserCode : Sint32 { kFrameReady = 1, kRaise = 2, kExited = 3 };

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

// Shared between the seam callbacks (handheld's thread) and the main loop.
struct Shared {
  handheld::FrontEndSeam outer;  // the driver's callbacks, called beside ours
  Uint32 eventType = 0;
  std::mutex mutex;
  handheld::Screen frame;        // the newest frame not yet shown
  bool fresh = false;
  std::atomic<long> presents{0};  // frames handed over so far
};

void PostUser(Shared* shared, Sint32 code) {
  SDL_Event event{};
  event.type = shared->eventType;
  event.user.code = code;
  SDL_PushEvent(&event);
}

void OnPresent(void* context, const handheld::Screen& screen) {
  auto* shared = static_cast<Shared*>(context);
  {
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->frame.assign(screen.begin(), screen.end());
    shared->fresh = true;
  }
  ++shared->presents;
  PostUser(shared, kFrameReady);
  if (shared->outer.present) shared->outer.present(shared->outer.context, screen);
}

void OnFrameDrawn(void* context, const handheld::Screen& screen) {
  auto* shared = static_cast<Shared*>(context);
  shared->outer.frameDrawn(shared->outer.context, screen);
}

void OnRaise(void* context) {
  auto* shared = static_cast<Shared*>(context);
  PostUser(shared, kRaise);
  if (shared->outer.raise) shared->outer.raise(shared->outer.context);
}

handheld::BoxAnswer OnAnswerBox(void* context, const std::u16string& text, const std::u16string& caption,
                                uint32_t buttons) {
  auto* shared = static_cast<Shared*>(context);
  return shared->outer.answerBox(shared->outer.context, text, caption, buttons);
}

void OnExited(void* context, int exitCode) {
  auto* shared = static_cast<Shared*>(context);
  if (shared->outer.exited) shared->outer.exited(shared->outer.context, exitCode);
  PostUser(shared, kExited);
}

// Start-up figures and present counts for QUORVANE_WINDOW_STATS=1 (measuring by hand).
struct Stats {
  bool enabled = false;
  Uint64 opened = 0, firstPresent = 0, last = 0;
  long presents = 0, frames = 0;
  double copyNs = 0;  // widening + texture upload, summed
};

double MsSinceProcessStart();

// With QUORVANE_WINDOW_STATS set, prints how long after the process's start a stage of start-up ended.
void Mark(const char* stage) {
  static const bool enabled = std::getenv("QUORVANE_WINDOW_STATS") != nullptr;
  if (!enabled) return;
  // The kernel's start time has 10 ms steps: anchor on it once, then measure with the fine clock.
  static const double anchorMs = MsSinceProcessStart();
  static const Uint64 anchor = SDL_GetPerformanceCounter();
  double ms = anchorMs + double(SDL_GetPerformanceCounter() - anchor) * 1e3 / double(SDL_GetPerformanceFrequency());
  std::fprintf(stderr, "window: %-28s %7.1f ms after the process started\n", stage, ms);
}

// Milliseconds since the process started, from the kernel's record of its start (10 ms resolution).
double MsSinceProcessStart() {
  FILE* file = std::fopen("/proc/self/stat", "r");
  if (!file) return -1;
  char buffer[1024];
  size_t length = std::fread(buffer, 1, sizeof buffer - 1, file);
  std::fclose(file);
  buffer[length] = 0;
  const char* p = std::strrchr(buffer, ')');  // the command name may hold spaces
  if (!p) return -1;
  unsigned long long start = 0;
  // After ")": state, then fields 4..21; field 22 is the start time in clock ticks since boot.
  int field = 2;
  for (const char* q = p + 1; *q; ++q) {
    if (*q == ' ') {
      ++field;
      if (field == 22) {
        start = std::strtoull(q + 1, nullptr, 10);
        break;
      }
    }
  }
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  double nowMs = double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
  return nowMs - double(start) * 1e3 / double(sysconf(_SC_CLK_TCK));
}

class Window {
 public:
  Window(const WindowOptions& options, Shared* shared) : options_(options), shared_(shared) {}
  ~Window() { Close(); }

  bool Open(std::string* error);
  void Close();
  // Runs until the device's program has ended; `shown` is called once the window shows its first
  // frame (or has waited a second for one).
  void Loop(const std::function<void()>& shown);
  const Stats& stats() const { return stats_; }

 private:
  void HandleEvent(const SDL_Event& event);
  void HandleInput(const SDL_Event& event);
  void Route(const SDL_Event& event);
  void Sent();
  void ReplayDeferred();
  void ShowFrame();
  void Render();
  void DrawOverlay();
  void ToggleFullScreen();
  void SaveScreenshot();
  void Relayout();

  WindowOptions options_;
  Shared* shared_;
  PresentPath path_ = kDefaultPath;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::vector<uint32_t> wide_;
  handheld::Screen frame_;
  handheld::Screen shownFrame_;
  bool haveFrame_ = false;
  Viewport view_;
  bool dirty_ = true;
  bool exited_ = false;
  bool shown_ = false;
  bool requested_ = false;  // a frame request is out
  int unchanged_ = 0;       // frames in a row that showed nothing new

  bool syncing_ = false;    // an input is on its way; the next ones wait (see Sent)
  long syncMark_ = 0;
  Uint32 syncSince_ = 0;
  std::deque<SDL_Event> deferred_;

  bool overlayShown_ = false;
  SDL_Texture* overlay_ = nullptr;

  std::vector<std::thread> captures_;
  Stats stats_;
};

bool Window::Open(std::string* error) {
  if (const char* name = std::getenv("QUORVANE_PRESENT")) {
    for (const PresentPath& p : kPaths)
      if (std::strcmp(p.name, name) == 0) path_ = p;
  }
  stats_.enabled = std::getenv("QUORVANE_WINDOW_STATS") != nullptr;

  int scale = std::max(1, options_.scale);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
  window_ = SDL_CreateWindow("Quorvane", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kScreenWidth * scale,
                             kScreenHeight * scale, flags);
  if (!window_) {
    *error = std::string("cannot open the window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);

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
  texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  if (!texture_) {
    *error = std::string("cannot make the screen texture: ") + SDL_GetError();
    return false;
  }
  Mark("renderer made");
  if (path_.widen) wide_.resize(kScreenPixels);
  frame_.assign(kScreenPixels, 0);
  // The window stays hidden until the first frame (or a second at most): a second copy of the program,
  // which only raises the first and ends, then never flashes a window, and nobody sees a black one.
  Relayout();
  if (stats_.enabled) stats_.opened = SDL_GetPerformanceCounter();
  return true;
}

void Window::Close() {
  for (std::thread& capture : captures_) capture.join();
  captures_.clear();
  if (overlay_) SDL_DestroyTexture(overlay_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  overlay_ = nullptr;
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

void Window::Relayout() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  view_ = FitScreen(width, height);
  dirty_ = true;
}

void Window::Loop(const std::function<void()>& shown) {
  bool announced = false;
  int refresh = 60;
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) == 0 &&
      mode.refresh_rate > 0)
    refresh = mode.refresh_rate;
  const Uint64 frequency = SDL_GetPerformanceFrequency();
  const Uint64 period = frequency / Uint64(refresh);
  const Uint64 opened = SDL_GetPerformanceCounter();
  Uint64 nextRequest = 0;

  while (!exited_) {
    Uint64 now = SDL_GetPerformanceCounter();
    if (!requested_ && now >= nextRequest) {
      handheld::RequestFrame();
      requested_ = true;
      // Half a second without a change: ask ten times a second only, until something moves again.
      // Input asks at once anyway (see Sent), so only a timer's first change can show that late.
      nextRequest = now + (unchanged_ >= refresh / 2 ? period * Uint64(std::max(1, refresh / 10)) : period);
    }
    bool got = false;
    {
      std::lock_guard<std::mutex> lock(shared_->mutex);
      if (shared_->fresh) {
        frame_.swap(shared_->frame);
        shared_->fresh = false;
        got = true;
      }
    }
    if (got) {
      if (!haveFrame_) Mark("first frame received");
      requested_ = false;
      // An idle handheld answers every request with the same screen: show only what changed.
      if (!haveFrame_ || frame_ != shownFrame_) {
        ShowFrame();
        shownFrame_ = frame_;
        unchanged_ = 0;
      } else {
        ++unchanged_;
      }
    }
    if (!shown_ && (haveFrame_ || SDL_GetPerformanceCounter() - opened >= frequency)) {
      shown_ = true;
      SDL_ShowWindow(window_);
      if (options_.fullscreen) SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
      Relayout();
    }
    if (dirty_ && shown_) Render();
    if (shown_ && !announced) {
      announced = true;
      shown();
    }
    ReplayDeferred();

    // Sleep until an event arrives (a frame is one), or until the next request is due. A bounded wait
    // also notices a program that ended without a word.
    int timeoutMs = syncing_ ? 10 : 100;
    if (!requested_) {
      now = SDL_GetPerformanceCounter();
      Uint64 left = nextRequest > now ? nextRequest - now : 0;
      timeoutMs = int((left * 1000 + frequency - 1) / frequency);
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeoutMs)) {
      HandleEvent(event);
      while (SDL_PollEvent(&event)) HandleEvent(event);
    }
    if (!handheld::DeviceRunning()) exited_ = true;
  }
}

void Window::ShowFrame() {
  Uint64 start = stats_.enabled ? SDL_GetPerformanceCounter() : 0;
  if (frame_.size() != size_t(kScreenPixels)) return;
  if (path_.widen) {
    WidenScreen(frame_.data(), wide_.data(), wide_.size());
    SDL_UpdateTexture(texture_, nullptr, wide_.data(), kScreenWidth * 4);
  } else {
    SDL_UpdateTexture(texture_, nullptr, frame_.data(), kScreenWidth * 2);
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
  if (overlayShown_) DrawOverlay();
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

// The key map over the screen: a dark veil over the whole viewport and the map in two columns, drawn
// with the handheld's own font into a sheet as wide as its screen and scaled like it (the screen's
// pixels are left alone).
void Window::DrawOverlay() {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 236);
  SDL_Rect veil{view_.x, view_.y, view_.width, view_.height};
  SDL_RenderFillRect(renderer_, &veil);
  if (!overlay_) {
    const KeyMapSheet sheet = DrawKeyMapSheet(KeyMapLines());
    overlay_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, sheet.width, sheet.height);
    if (!overlay_) return;
    SDL_UpdateTexture(overlay_, nullptr, sheet.pixels.data(), sheet.width * 4);
    SDL_SetTextureBlendMode(overlay_, SDL_BLENDMODE_BLEND);
  }
  int w = 0, h = 0;
  SDL_QueryTexture(overlay_, nullptr, nullptr, &w, &h);
  const int height = h * view_.width / std::max(1, w);  // the sheet is as wide as the screen
  SDL_Rect at{view_.x, view_.y + std::max(0, (view_.height - height) / 2), view_.width, height};
  SDL_RenderCopy(renderer_, overlay_, nullptr, &at);
}

void Window::ToggleFullScreen() {
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Relayout();
}

// F12: the copy is taken on the handheld's thread at a quiet moment, which may be the end of a long
// test, so it is waited for on a thread of its own and the window stays responsive meanwhile.
void Window::SaveScreenshot() {
  std::string dir = options_.captureDir;
  captures_.emplace_back([dir] {
    handheld::Screen screen = handheld::CaptureScreen();
    std::string error;
    std::string path;
    if (screen.size() != size_t(kScreenPixels)) {
      error = "the handheld has stopped";
    } else {
      path = WriteNumberedPng(dir, screen, &error);
    }
    if (path.empty())
      std::fprintf(stderr, "quorvane: screenshot not saved: %s\n", error.c_str());
    else
      std::fprintf(stdout, "quorvane: screenshot saved to %s\n", path.c_str());
    std::fflush(stdout);
  });
}

void Window::HandleEvent(const SDL_Event& event) {
  if (event.type == shared_->eventType) {
    switch (event.user.code) {
      case kRaise:
        if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
        SDL_RaiseWindow(window_);
        break;
      case kExited:
        exited_ = true;
        break;
      default:  // kFrameReady: the loop picks the frame up
        break;
    }
    return;
  }
  switch (event.type) {
    // SDL_QUIT is not handled: with signal handlers off it only follows the window's own close
    // request, which would otherwise reach the handheld twice.
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          handheld::RequestClose();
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
    case SDL_MOUSEBUTTONDOWN:
      HandleInput(event);
      break;
    default:
      break;
  }
}

// Input reaches the handheld in the order it was typed, and each key is routed by what the handheld
// shows once everything before it has been dealt with: after an input the next key or click waits
// until the handheld has answered a frame request (it does that only with its queue empty), so that
// F10 then Down moves in the menu that F10 opened instead of reaching the main window first. A
// handheld busy in a long test answers late; after kSyncLimitMs the key goes on by what it shows then.
constexpr Uint32 kSyncLimitMs = 250;

void Window::Sent() {
  unchanged_ = 0;
  syncing_ = true;
  syncMark_ = shared_->presents.load();
  syncSince_ = SDL_GetTicks();
  handheld::RequestFrame();
  requested_ = true;
}

void Window::ReplayDeferred() {
  if (syncing_ && (shared_->presents.load() > syncMark_ || SDL_GetTicks() - syncSince_ >= kSyncLimitMs))
    syncing_ = false;
  while (!syncing_ && !deferred_.empty()) {
    SDL_Event event = deferred_.front();
    deferred_.pop_front();
    Route(event);
  }
}

void Window::HandleInput(const SDL_Event& event) {
  if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button != SDL_BUTTON_LEFT) return;
  if (overlayShown_) {  // the key or click that closes the key map does nothing else
    if (event.type == SDL_MOUSEBUTTONDOWN || !event.key.repeat) {
      overlayShown_ = false;
      dirty_ = true;
    }
    return;
  }
  if (event.type == SDL_KEYDOWN) {
    // Keys of the window itself act at once, whatever the handheld does.
    const SDL_Keysym& key = event.key.keysym;
    bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
    if (key.sym == SDLK_F11 || (enter && (key.mod & KMOD_ALT))) {
      if (!event.key.repeat) ToggleFullScreen();
      return;
    }
    if (key.sym == SDLK_F1) {
      overlayShown_ = true;
      dirty_ = true;
      return;
    }
    if (key.sym == SDLK_F12) {
      if (!event.key.repeat) SaveScreenshot();
      return;
    }
  }
  if (syncing_ || !deferred_.empty()) {
    deferred_.push_back(event);
    return;
  }
  Route(event);
}

void Window::Route(const SDL_Event& event) {
  if (event.type == SDL_MOUSEBUTTONDOWN) {
    // Window coordinates to output pixels (they differ on high-density displays), then to the screen.
    int windowWidth = 1, windowHeight = 1, outputWidth = 1, outputHeight = 1;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    int x = int(int64_t(event.button.x) * outputWidth / std::max(1, windowWidth));
    int y = int(int64_t(event.button.y) * outputHeight / std::max(1, windowHeight));
    int screenX = 0, screenY = 0;
    if (WindowToScreen(view_, x, y, &screenX, &screenY)) {
      handheld::Tap(screenX, screenY);
      Sent();
    }
    return;
  }
  const SDL_KeyboardEvent& key = event.key;
  SDL_Keycode sym = key.keysym.sym;
  bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
  bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
  // Held arrows repeat (the explorer moves while one is held); every other key acts once per press.
  bool arrow = sym == SDLK_UP || sym == SDLK_DOWN || sym == SDLK_LEFT || sym == SDLK_RIGHT;
  if (key.repeat && (!arrow || ctrl || alt)) return;

  if (sym == SDLK_F10) {
    handheld::Navigate(handheld::NavKey::OpenMenu);
  } else if (ctrl && sym >= SDLK_a && sym <= SDLK_z) {
    handheld::PressCtrl(char('a' + (sym - SDLK_a)));
  } else if (ctrl || alt) {
    return;
  } else if (arrow || enter || sym == SDLK_ESCAPE) {
    // A menu, message box or dialog takes the arrows, Enter and Esc; otherwise they are hardware keys
    // (Enter has none).
    struct Mapping {
      SDL_Keycode sym;
      handheld::NavKey nav;
      int key;  // a handheld::Key, or -1
    };
    static constexpr Mapping kMappings[] = {
        {SDLK_UP, handheld::NavKey::Up, int(handheld::Key::Up)},
        {SDLK_DOWN, handheld::NavKey::Down, int(handheld::Key::Down)},
        {SDLK_LEFT, handheld::NavKey::Left, int(handheld::Key::Left)},
        {SDLK_RIGHT, handheld::NavKey::Right, int(handheld::Key::Right)},
        {SDLK_RETURN, handheld::NavKey::Enter, -1},
        {SDLK_KP_ENTER, handheld::NavKey::Enter, -1},
        {SDLK_ESCAPE, handheld::NavKey::Escape, int(handheld::Key::Start)},
    };
    bool modal = handheld::ModalOpen();
    for (const Mapping& m : kMappings) {
      if (sym != m.sym) continue;
      if (modal) {
        handheld::Navigate(m.nav);
      } else if (m.key >= 0) {
        handheld::PressKey(handheld::Key(m.key));
      } else {
        return;
      }
      break;
    }
  } else if (sym == SDLK_a || sym == SDLK_b || sym == SDLK_c) {
    handheld::PressKey(sym == SDLK_a ? handheld::Key::A : sym == SDLK_b ? handheld::Key::B : handheld::Key::C);
  } else {
    return;
  }
  Sent();
}

// SDL's own settings for a window that watches a benchmark: Ctrl+C in the terminal ends the process
// as usual, the screen saver may run, and nothing waits for vsync.
void SetHints() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
}

// Xlib's own answer to any error is to end the process with status 1. SDL wakes its waiting main
// thread by sending an event to the window over a second X connection; when the program ends, the
// window can be destroyed before the X server gets to the last such event, which then fails with
// BadWindow, reported when SDL closes that connection: a benchmark that ran fine would end with 1.
// A BadWindow is therefore ignored; other errors keep Xlib's handling. The handler goes in before SDL
// starts its video, because SDL keeps the handler it finds and puts it back when it closes the
// connections. SDL loads Xlib itself at run time, so Xlib is looked up here too, not linked.
XErrorHandler previousXErrorHandler = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  return previousXErrorHandler ? previousXErrorHandler(display, error) : 0;
}

void IgnoreStaleWindowErrors() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);  // kept open: SDL uses the same copy
  if (!xlib) return;
  using SetHandler = XErrorHandler (*)(XErrorHandler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"))) previousXErrorHandler = set(OnXError);
}

}  // namespace

bool WindowAvailable(std::string* reason) {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) {
    if (reason) *reason = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
  }
  SetHints();
  IgnoreStaleWindowErrors();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (reason) *reason = std::string("cannot open the display: ") + SDL_GetError();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
    std::string name = driver ? driver : "none";
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (reason && (!chosen || !*chosen) && x11 && *x11)
      *reason = std::string("cannot open the display ") + x11 + " (SDL fell back to its " + name + " driver)";
    else if (reason)
      *reason = "no display (SDL's video driver is " + name + ")";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  // Stays initialised for RunWindow (SDL counts the initialisations).
  return true;
}

int RunWindow(const WindowOptions& options, const handheld::DeviceOptions& device, handheld::FrontEndSeam seam,
              std::function<int()> program, std::function<void()> driver, std::string* error) {
  Mark("window front end entered");
  SetHints();
  IgnoreStaleWindowErrors();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = std::string("cannot open the display: ") + SDL_GetError();
    return 1;
  }
  Shared shared;
  shared.outer = seam;
  shared.eventType = SDL_RegisterEvents(1);
  std::string failure;
  int exitCode = 1;
  {
    Window window(options, &shared);
    if (shared.eventType == Uint32(-1)) {
      failure = "cannot register the window's events";
    } else if (window.Open(&failure)) {
      handheld::FrontEndSeam ours;
      ours.context = &shared;
      ours.present = OnPresent;
      ours.frameDrawn = seam.frameDrawn ? OnFrameDrawn : nullptr;
      ours.raise = OnRaise;
      ours.answerBox = seam.answerBox ? OnAnswerBox : nullptr;
      ours.exited = OnExited;
      if (handheld::StartDevice(device, ours, std::move(program), &failure)) {
        Mark("device started");
        // The driver starts once the window shows its first frame, so that the window's own start-up
        // (mapping, first draws) does not run beside the driver's first test and cost it time.
        std::thread driverThread;
        window.Loop([&] {
          if (driver) driverThread = std::thread(std::move(driver));
        });
        exitCode = handheld::JoinDevice();
        if (driverThread.joinable()) driverThread.join();
        const Stats& stats = window.stats();
        if (stats.enabled && stats.presents > 1) {
          double seconds =
              double(stats.last - stats.firstPresent) / double(SDL_GetPerformanceFrequency());
          std::fprintf(stderr, "window: %ld presents in %.2f s (%.1f per second), frame copy %.1f us average\n",
                       stats.presents, seconds, double(stats.presents - 1) / seconds,
                       stats.copyNs / 1e3 / double(std::max(1L, stats.frames)));
        }
      }
    }
  }
  SDL_Quit();
  if (!failure.empty()) {
    if (error) *error = failure;
    return 1;
  }
  return exitCode;
}

const char* KeyMapText() {
  // The same lines as the overlay, the tab widened into aligned columns.
  static const std::string text = [] {
    std::string out;
    for (const KeyLine& line : KeyMapLines())
      out += "  " + line.keys + std::string(line.keys.size() < 16 ? 16 - line.keys.size() : 1, ' ') + line.action + "\n";
    return out;
  }();
  return text.c_str();
}

}  // namespace frontend
