// The loaders on the malformed files of malformed_cases.h: each one loads without a fault (the bytes sit
// in a block of their own size, so AddressSanitizer sees any read past them) and gives the defined
// result; the mesh is then mapped and drawn as the 3D test would. The committed fuzz seeds must be the
// same bytes as the table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unordered_set>

#include "engine3d/canvas.h"
#include "engine3d/loader_3ds.h"
#include "engine3d/mesh.h"
#include "engine3d/renderer.h"
#include "engine3d/texture_tga.h"
#include "malformed_cases.h"

namespace {

using namespace e3dtest;

// The file's bytes in a heap block of exactly their size.
std::unique_ptr<uint8_t[]> ExactCopy(const Bytes& file) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[file.size()]);
  std::copy(file.begin(), file.end(), copy.get());
  return copy;
}

const MeshCase& CaseNamed(const std::vector<MeshCase>& cases, const std::string& name) {
  for (const MeshCase& k : cases)
    if (k.name == name) return k;
  ADD_FAILURE() << "no case " << name;
  return cases.front();
}

TEST(LoaderMalformed, MeshFilesGiveTheirDefinedCounts) {
  static uint16_t backBuffer[kCanvasPixels];
  Canvas canvas;
  CreateCanvas(&canvas);
  canvas.backBuffer = backBuffer;
  const int32_t savedPitch = renderPitch;
  renderPitch = 240;
  IndexTexture texture;

  for (const MeshCase& k : MalformedMeshCases()) {
    const auto bytes = ExactCopy(k.file);
    OwnedMesh m;
    ParseMeshBytes(&m.mesh, bytes.get(), k.file.size());
    EXPECT_EQ(m.mesh.vertexCount, k.vertices) << k.name;
    EXPECT_EQ(m.mesh.faceCount, k.faces) << k.name;

    // Every corner is one of the mesh's own vertices, and no face repeats one.
    const std::unordered_set<const Vertex*> own(m.mesh.vertices, m.mesh.vertices + m.mesh.vertexCount);
    for (int32_t j = 0; j < m.mesh.faceCount; ++j) {
      const Face* f = m.mesh.faces[j];
      for (const VertexRef* c : f->corners) EXPECT_EQ(own.count(c->vertex), 1u) << k.name << " face " << j;
      EXPECT_TRUE(f->corners[0]->vertex != f->corners[1]->vertex && f->corners[1]->vertex != f->corners[2]->vertex &&
                  f->corners[0]->vertex != f->corners[2]->vertex) << k.name << " face " << j;
    }

    MapTextureCoordinates(&m.mesh, &texture.texture);
    if (k.name != "wild-coordinates") {
      for (int32_t j = 0; j < m.mesh.faceCount; ++j)
        for (const VertexRef* c : m.mesh.faces[j]->corners) {
          EXPECT_TRUE(c->u >= 0 && c->u <= 262144 && c->v >= 0 && c->v <= 262144) << k.name << " u " << c->u << " v " << c->v;
        }
    }
    Matrix matrix;
    SetEulerRotation(&matrix, 196608, 65536, 2048);
    AddTranslation(&matrix, 0, 227328, 1126400);
    ClearCanvas(&canvas);
    TransformMesh(&m.mesh, matrix);
    DrawMesh(&m.mesh, &canvas);
  }
  renderPitch = savedPitch;
  std::free(canvas.depthBuffer);
}

TEST(LoaderMalformed, WildCoordinatesBecomeDefinedIntegers) {
  const auto cases = MalformedMeshCases();
  const MeshCase& k = CaseNamed(cases, "wild-coordinates");
  OwnedMesh m;
  ParseMeshBytes(&m.mesh, k.file.data(), k.file.size());
  ASSERT_EQ(m.mesh.vertexCount, 4);
  struct Position { int32_t x, y, z; };
  // NaN gives 0; infinities and products beyond 32 bits give the range's ends; 1.6e7 x 128 still fits.
  const Position want[] = {{0, INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MIN, INT32_MAX}, {2048000000, 0, -2048000000}, {0, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    const Vertex* v = m.mesh.vertices[i];
    EXPECT_EQ(v->localX, want[i].x) << i;
    EXPECT_EQ(v->localY, want[i].y) << i;
    EXPECT_EQ(v->localZ, want[i].z) << i;
  }
  // The face through (NaN, inf, -inf), (3e9, ...) and (1.6e7, ...) still has a normal of length <= 1.0.
  for (int32_t j = 0; j < m.mesh.faceCount; ++j) {
    const Face* f = m.mesh.faces[j];
    const double length2 = double(f->normalX) * f->normalX + double(f->normalY) * f->normalY + double(f->normalZ) * f->normalZ;
    EXPECT_LE(length2, 1024.0 * 1024.0 + 1) << j;
  }
}

TEST(LoaderMalformed, OnlyTheFirst819200BytesAreSeen) {
  const auto cases = MalformedMeshCases();
  EXPECT_EQ(CaseNamed(cases, "size-819200").file.size(), 819200u);
  EXPECT_EQ(CaseNamed(cases, "size-819201").file.size(), 819201u);
  // The same file cut by hand to 819,200 bytes loads exactly as the 819,201-byte one does.
  Bytes cut = CaseNamed(cases, "size-819201").file;
  cut.pop_back();
  OwnedMesh whole, trimmed;
  const Bytes& longer = CaseNamed(cases, "size-819201").file;
  ParseMeshBytes(&whole.mesh, longer.data(), longer.size());
  ParseMeshBytes(&trimmed.mesh, cut.data(), cut.size());
  EXPECT_EQ(whole.mesh.faceCount, trimmed.mesh.faceCount);
  EXPECT_EQ(whole.mesh.vertexCount, trimmed.mesh.vertexCount);
}

TEST(LoaderMalformed, TextureFilesGiveTheirPixelsFromByte18AndZeroBeyond) {
  for (const TextureCase& k : MalformedTextureCases()) {
    const auto bytes = ExactCopy(k.file);
    Texture t{0, 0, nullptr};
    LoadTextureFromBytes(&t, bytes.get(), k.file.size(), 256, 256);
    ASSERT_NE(t.texels, nullptr) << k.name;
    EXPECT_EQ(t.width, 256) << k.name;
    EXPECT_EQ(t.height, 256) << k.name;
    int wrong = 0;
    for (int i = 0; i < 65536; ++i) {
      const uint16_t want = i < k.pixels ? ConvertTexel(static_cast<uint16_t>(k.file[18 + 2 * i] | (k.file[19 + 2 * i] << 8))) : 0;
      if (t.texels[i] != want && wrong++ < 3) ADD_FAILURE() << k.name << " texel " << i << " is " << t.texels[i] << ", not " << want;
    }
    std::free(t.texels);
  }
}

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The committed seeds are the table's bytes (fuzz_seeds fuzz/corpus --max-bytes 65536 rewrites them).
TEST(LoaderMalformed, CommittedFuzzSeedsMatchTheCases) {
  const std::filesystem::path corpus = std::filesystem::path(QUORVANE_SOURCE_DIR) / "fuzz" / "corpus";
  int compared = 0;
  for (const MeshCase& k : MalformedMeshCases()) {
    if (k.file.size() > 65536) continue;
    EXPECT_EQ(ReadFile(corpus / "3ds" / (k.name + ".3ds")), k.file) << k.name;
    ++compared;
  }
  for (const TextureCase& k : MalformedTextureCases()) {
    if (k.file.size() > 65536) continue;
    EXPECT_EQ(ReadFile(corpus / "tga" / (k.name + ".tga")), k.file) << k.name;
    ++compared;
  }
  EXPECT_GT(compared, 40);
}

}  // namespace
