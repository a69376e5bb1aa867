// Speed of the 3D engine on the installed bull: one whole Draw3DFrame on the emulated handheld, and its
// parts — TransformMesh, the cull and sort, the rasterization of the visible faces, DrawMesh (cull, sort
// and rasterize together), clear and present — plus the load of the two files. Every iteration turns
// the model one step further, so the figures average over the whole turn, as the 3D test does.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine3d/canvas.h"
#include "engine3d/loader_3ds.h"
#include "engine3d/mesh.h"
#include "engine3d/renderer.h"
#include "bench/test3d.h"
#include "handheld/device.h"
#include "handheld/test_hooks.h"
#include "handheld/files.h"

namespace {

const char16_t kBull[] = u"\\Program Files\\Quorvane\\bull.3ds";

void UseInstalledFiles() {
  const char* fromEnvironment = std::getenv("QUORVANE_DEVICE_ROOT");
  const std::string root = fromEnvironment != nullptr
                               ? std::string(fromEnvironment)
                               : (std::filesystem::path(__FILE__).parent_path().parent_path() / "device").string();
  handheld::SetDeviceRoot(root, nullptr);
  InitFieldScratch();
}

struct Engine {
  Mesh mesh{};
  Canvas* canvas = static_cast<Canvas*>(std::malloc(sizeof(Canvas)));
  std::vector<uint16_t> image = std::vector<uint16_t>(kCanvasPixels);
  std::vector<uint16_t> screen = std::vector<uint16_t>(kCanvasPixels);
  Fixed angle = 0;
  Engine() {
    UseInstalledFiles();
    InitMesh(&mesh);
    LoadMesh(&mesh, kBull);
    CreateCanvas(canvas);
    canvas->backBuffer = image.data();
    renderPitch = 240;
  }
  ~Engine() {
    FreeMesh(&mesh);
    std::free(canvas->depthBuffer);
    std::free(canvas);
  }
  // The 3D test's placement at the next angle of the turn.
  Matrix NextMatrix() {
    Matrix m;
    SetEulerRotation(&m, 196608, angle, 2048);
    AddTranslation(&m, 0, 227328, 1126400);
    angle = angle >= 262144 ? 0 : angle + 1024;
    return m;
  }
  // The front faces' keys, sorted, as DrawMesh makes them.
  int32_t SortedKeys(uint32_t* keys) {
    int32_t count = 0;
    for (int32_t j = 0; j < mesh.faceCount && count < kKeyCapacity; ++j) {
      if (!IsFrontFacing(mesh.faces[j])) continue;
      const int32_t depth = DepthValue(mesh.faces[j]->corners[0]->vertex->cameraZ);
      if (depth != kNoDepth) keys[count++] = static_cast<uint32_t>(depth) + (static_cast<uint32_t>(j) << 16);
    }
    SortKeys(keys, count);
    return count;
  }
};

void BM_LoadMeshAndTexture(benchmark::State& state) {
  UseInstalledFiles();
  for (auto _ : state) {
    Mesh mesh;
    InitMesh(&mesh);
    LoadMesh(&mesh, kBull);
    benchmark::DoNotOptimize(mesh.faceCount);
    FreeMesh(&mesh);
  }
}
BENCHMARK(BM_LoadMeshAndTexture)->Unit(benchmark::kMillisecond);

void BM_TransformMesh(benchmark::State& state) {
  Engine e;
  for (auto _ : state) {
    TransformMesh(&e.mesh, e.NextMatrix());
    benchmark::ClobberMemory();
  }
  state.counters["vertices"] = e.mesh.vertexCount;
}
BENCHMARK(BM_TransformMesh)->Unit(benchmark::kMicrosecond);

void BM_CullAndSort(benchmark::State& state) {
  Engine e;
  std::vector<uint32_t> keys(kKeyCapacity);
  int64_t drawn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TransformMesh(&e.mesh, e.NextMatrix());
    state.ResumeTiming();
    drawn += e.SortedKeys(keys.data());
  }
  state.counters["front_faces"] = static_cast<double>(drawn) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CullAndSort)->Unit(benchmark::kMicrosecond);

void BM_Rasterize(benchmark::State& state) {
  Engine e;
  std::vector<uint32_t> keys(kKeyCapacity);
  for (auto _ : state) {
    state.PauseTiming();
    TransformMesh(&e.mesh, e.NextMatrix());
    const int32_t count = e.SortedKeys(keys.data());
    state.ResumeTiming();
    for (int32_t i = 0; i < count; ++i) {
      const Face* face = e.mesh.faces[keys[i] >> 16];
      DrawTexturedTriangle(e.canvas, face, FaceShade(face->normalX));
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Rasterize)->Unit(benchmark::kMicrosecond);

void BM_DrawMesh(benchmark::State& state) {
  Engine e;
  for (auto _ : state) {
    state.PauseTiming();
    TransformMesh(&e.mesh, e.NextMatrix());
    state.ResumeTiming();
    DrawMesh(&e.mesh, e.canvas);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawMesh)->Unit(benchmark::kMicrosecond);

void BM_ClearAndPresent(benchmark::State& state) {
  Engine e;
  for (auto _ : state) {
    ClearCanvas(e.canvas);
    PresentCanvas(e.canvas, e.screen.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ClearAndPresent)->Unit(benchmark::kMicrosecond);

// The whole frame as the 3D test draws it, through GAPI into the handheld's frame buffer.
void BM_Draw3DFrame(benchmark::State& state) {
  handheld::MakeDeviceForTests("portrait565", handheld::ClockKind::Virtual);
  UseInstalledFiles();
  renderPitch = 240;
  Draw3DFrame();  // the first frame loads the model
  for (auto _ : state) Draw3DFrame();
  state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Draw3DFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
