// How fast a 240 x 320 RGB565 frame reaches a desktop window, path by path, so that the window front end
// can use the fastest one that shows exactly the right pixels. Needs a display (run it under
// `xvfb-run -a` on a machine without one); without one the window cases report an error and skip.
//
// Paths: SDL's software renderer (drawing into the window's shared-memory image, no GL) or an
// accelerated one, each fed a 16-bit texture (SDL converts) or a 32-bit texture that we widen
// ourselves; and, for comparison, no renderer at all: widening and whole-number scaling straight into
// the window's surface. Every window case also counts the pixels that
// differ from the expected widening (counter "wrong"), read back at scale 1 before timing.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "frontend/sdl/present.h"
#include "handheld/device.h"

namespace {

using handheld::kScreenHeight;
using handheld::kScreenPixels;
using handheld::kScreenWidth;

// Every 16-bit value once, then a gradient: a frame that exposes any mistake in the widening.
handheld::Screen TestFrame() {
  handheld::Screen screen(kScreenPixels);
  for (int i = 0; i < kScreenPixels; ++i) screen[i] = uint16_t(i < 65536 ? i : i * 7);
  return screen;
}

void BM_FrameCopy(benchmark::State& state) {
  handheld::Screen source = TestFrame(), target;
  for (auto _ : state) {
    target.assign(source.begin(), source.end());
    benchmark::DoNotOptimize(target.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kScreenPixels * 2);
}
BENCHMARK(BM_FrameCopy);

void BM_Widen(benchmark::State& state) {
  handheld::Screen source = TestFrame();
  std::vector<uint32_t> wide(kScreenPixels);
  for (auto _ : state) {
    frontend::WidenScreen(source.data(), wide.data(), wide.size());
    benchmark::DoNotOptimize(wide.data());
  }
}
BENCHMARK(BM_Widen);

enum Path { kSoftware565, kSoftware8888, kAccel565, kAccel8888, kSurface8888 };
const char* const kPathNames[] = {"software565", "software8888", "accel565", "accel8888", "surface8888"};

struct Rig {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::vector<uint32_t> wide = std::vector<uint32_t>(kScreenPixels);
  int scale = 1;
  Path path = kSoftware565;

  bool Open(Path p, int s, std::string* error) {
    path = p;
    scale = s;
    // SDL would otherwise put a GL texture behind the window surface, the very cost the software
    // paths are meant to avoid; it reads the hint when the first window surface is made.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, path == kAccel565 || path == kAccel8888 ? "1" : "0");
    window = SDL_CreateWindow("present bench", 0, 0, kScreenWidth * s, kScreenHeight * s, SDL_WINDOW_SHOWN);
    if (!window) return Fail(error);
    if (path == kSurface8888) return SDL_GetWindowSurface(window) != nullptr || Fail(error);
    bool software = path == kSoftware565 || path == kSoftware8888;
    renderer = SDL_CreateRenderer(window, -1, software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
    if (!renderer) return Fail(error);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    if (!software && (info.flags & SDL_RENDERER_SOFTWARE)) {
      *error = "no accelerated renderer";
      return false;
    }
    bool wideTexture = path == kSoftware8888 || path == kAccel8888;
    texture = SDL_CreateTexture(renderer, wideTexture ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB565,
                                SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    return texture != nullptr || Fail(error);
  }
  bool Fail(std::string* error) {
    *error = SDL_GetError();
    return false;
  }
  ~Rig() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }

  void Present(const handheld::Screen& frame) {
    if (path == kSurface8888) {
      SDL_Surface* surface = SDL_GetWindowSurface(window);
      frontend::WidenScreen(frame.data(), wide.data(), wide.size());
      SDL_LockSurface(surface);
      for (int y = 0; y < kScreenHeight; ++y) {
        const uint32_t* in = wide.data() + y * kScreenWidth;
        auto* first = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * scale * surface->pitch);
        for (int x = 0; x < kScreenWidth; ++x)
          for (int k = 0; k < scale; ++k) first[x * scale + k] = in[x];
        for (int k = 1; k < scale; ++k)
          std::memcpy(static_cast<uint8_t*>(surface->pixels) + (y * scale + k) * surface->pitch, first,
                      size_t(kScreenWidth * scale) * 4);
      }
      SDL_UnlockSurface(surface);
      SDL_UpdateWindowSurface(window);
      return;
    }
    if (path == kSoftware8888 || path == kAccel8888) {
      frontend::WidenScreen(frame.data(), wide.data(), wide.size());
      SDL_UpdateTexture(texture, nullptr, wide.data(), kScreenWidth * 4);
    } else {
      SDL_UpdateTexture(texture, nullptr, frame.data(), kScreenWidth * 2);
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_Rect target{0, 0, kScreenWidth * scale, kScreenHeight * scale};
    SDL_RenderCopy(renderer, texture, nullptr, &target);
    SDL_RenderPresent(renderer);
  }

  // Pixels of the window that differ from the widened frame (scale 1 only; -1 when unreadable).
  long Wrong(const handheld::Screen& frame) {
    if (scale != 1) return 0;
    std::vector<uint32_t> shown(kScreenPixels);
    if (path == kSurface8888) {
      Present(frame);
      SDL_Surface* surface = SDL_GetWindowSurface(window);
      if (SDL_ConvertPixels(kScreenWidth, kScreenHeight, surface->format->format, surface->pixels, surface->pitch,
                            SDL_PIXELFORMAT_ARGB8888, shown.data(), kScreenWidth * 4) != 0)
        return -1;
    } else {
      // Read back before the present: the software renderer's picture is the window surface.
      frontend::WidenScreen(frame.data(), wide.data(), wide.size());
      if (path == kSoftware8888 || path == kAccel8888)
        SDL_UpdateTexture(texture, nullptr, wide.data(), kScreenWidth * 4);
      else
        SDL_UpdateTexture(texture, nullptr, frame.data(), kScreenWidth * 2);
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shown.data(), kScreenWidth * 4) != 0)
        return -1;
    }
    long wrong = 0;
    for (int i = 0; i < kScreenPixels; ++i)
      if ((shown[i] | 0xFF000000u) != frontend::Widen565(frame[i])) ++wrong;
    return wrong;
  }
};

void BM_Present(benchmark::State& state) {
  Path path = Path(state.range(0));
  int scale = int(state.range(1));
  state.SetLabel(kPathNames[path]);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("no display");
    for (auto _ : state) {
    }
    return;
  }
  {
    Rig rig;
    std::string error;
    if (!rig.Open(path, scale, &error)) {
      state.SkipWithError(error.c_str());
      for (auto _ : state) {
      }
    } else {
      handheld::Screen frame = TestFrame();
      SDL_PumpEvents();
      long wrong = rig.Wrong(frame);
      for (auto _ : state) {
        frame[0] ^= 1;  // a new frame each time, as the handheld sends
        rig.Present(frame);
        SDL_PumpEvents();
      }
      state.counters["wrong"] = double(wrong);
      state.counters["presents/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    }
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_Present)
    ->ArgsProduct({{kSoftware565, kSoftware8888, kAccel565, kAccel8888, kSurface8888}, {1, 2}})
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
