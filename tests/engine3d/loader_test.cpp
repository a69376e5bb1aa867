// The 3DS loader and the TGA texture on hand-made bytes, malformed ones included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine3d/loader_3ds.h"
#include "engine3d/mesh.h"
#include "engine3d/texture_tga.h"
#include "fixtures.h"

namespace {

using namespace e3dtest;

const std::vector<Xyz> kFour = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

int IndexOf(const Mesh& mesh, const Vertex* v) {
  for (int i = 0; i < mesh.vertexCount; ++i)
    if (mesh.vertices[i] == v) return i;
  return -1;
}

// The face's three vertex indexes, as "a b c".
std::string Corners(const Mesh& mesh, int face) {
  const Face* f = mesh.faces[face];
  return std::to_string(IndexOf(mesh, f->corners[0]->vertex)) + " " + std::to_string(IndexOf(mesh, f->corners[1]->vertex)) +
         " " + std::to_string(IndexOf(mesh, f->corners[2]->vertex));
}

TEST(Loader3ds, ReadsVerticesFacesAndNormals) {
  const Bytes file = File({VertexList({{1.5f, -0.01f, 2.0f}, {0, 0, 0}, {8, 0, 0}, {0, 8, 0}}), FaceList({{1, 2, 3}, {0, 1, 2}})});
  OwnedMesh m;
  ParseMeshBytes(&m.mesh, file.data(), file.size());
  ASSERT_EQ(m.mesh.vertexCount, 4);
  EXPECT_EQ(m.mesh.vertices[0]->localX, 192);
  EXPECT_EQ(m.mesh.vertices[0]->localY, -1);
  EXPECT_EQ(m.mesh.vertices[0]->localZ, 256);
  ASSERT_EQ(m.mesh.faceCount, 2);
  EXPECT_EQ(Corners(m.mesh, 0), "1 2 3");
  EXPECT_EQ(m.mesh.faces[0]->normalZ, 1024);
  // Every corner is a record of its own, even where two faces share a vertex.
  EXPECT_NE(m.mesh.faces[0]->corners[0], m.mesh.faces[1]->corners[1]);
  EXPECT_EQ(m.mesh.faces[0]->corners[0]->vertex, m.mesh.faces[1]->corners[1]->vertex);
}

TEST(Loader3ds, DegenerateFacesAreDroppedWithoutGaps) {
  std::vector<Tri> faces;
  for (uint16_t i = 0; i < 10; ++i) faces.push_back(Tri{0, 1, 2});
  faces[3] = {1, 1, 2};
  faces[7] = {2, 0, 2};
  faces[5] = {2, 3, 1};  // marks which file face lands where
  faces[9] = {3, 0, 2};
  const Bytes file = File({VertexList(kFour), FaceList(faces)});
  OwnedMesh m;
  ParseMeshBytes(&m.mesh, file.data(), file.size());
  ASSERT_EQ(m.mesh.faceCount, 8);
  EXPECT_EQ(Corners(m.mesh, 4), "2 3 1");  // file face 5
  EXPECT_EQ(Corners(m.mesh, 7), "3 0 2");  // file face 9
}

TEST(Loader3ds, MainChunkScanSkipsTheVersionAndOtherChunksAreSteppedOver) {
  // An unknown chunk inside the editor data, a keyframer chunk after it, and a material child of the
  // face list that happens to contain bytes looking like a vertex list: none of them changes the mesh.
  Bytes fake = VertexList({{9, 9, 9}});
  const Bytes file = Chunk(0x4D4D, {}, {Version(), Chunk(0x3D3D, {}, {Chunk(0xAFFF, fake),
      Named("bull", {Chunk(0x4100, {}, {VertexList(kFour), FaceList({{0, 1, 2}}, -1, {Chunk(0x4130, fake)})})})}),
      Chunk(0xB000, fake)});
  OwnedMesh m;
  ParseMeshBytes(&m.mesh, file.data(), file.size());
  EXPECT_EQ(m.mesh.vertexCount, 4);
  EXPECT_EQ(m.mesh.faceCount, 1);
}

TEST(Loader3ds, NamedObjectChildrenStartAfterTheZeroByte) {
  // "cube" + zero: children at offset 11, an odd offset, read through the scratch word.
  const Bytes file = Chunk(0x4D4D, {}, {Version(), Chunk(0x3D3D, {}, {Named("cube", {Chunk(0x4100, {}, {VertexList(kFour)})})})});
  OwnedMesh m;
  ParseMeshBytes(&m.mesh, file.data(), file.size());
  EXPECT_EQ(m.mesh.vertexCount, 4);
  EXPECT_EQ(m.mesh.vertices[1]->localX, 128);
}

TEST(Loader3ds, LaterListsReplaceEarlierOnes) {
  const Bytes twoObjects = Chunk(0x4D4D, {}, {Version(), Chunk(0x3D3D, {}, {
      Named("a", {Chunk(0x4100, {}, {VertexList(kFour), FaceList({{0, 1, 2}, {1, 2, 3}})})}),
      Named("b", {Chunk(0x4100, {}, {VertexList({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}), FaceList({{2, 1, 0}})})})})});
  OwnedMesh m;
  ParseMeshBytes(&m.mesh, twoObjects.data(), twoObjects.size());
  EXPECT_EQ(m.mesh.vertexCount, 3);
  ASSERT_EQ(m.mesh.faceCount, 1);
  EXPECT_EQ(Corners(m.mesh, 0), "2 1 0");
}

struct MalformedCase {
  const char* name;
  Bytes file;
  int vertices;
  int faces;
};

std::vector<MalformedCase> MalformedCases() {
  std::vector<MalformedCase> cases;
  const Bytes good = File({VertexList(kFour), FaceList({{0, 1, 2}, {1, 2, 3}})});
  cases.push_back({"empty", {}, 0, 0});
  cases.push_back({"shorter than a header", Bytes{0x4D, 0x4D, 0x10, 0}, 0, 0});
  cases.push_back({"only a header", ChunkWithLength(0x4D4D, 6, {}), 0, 0});
  for (uint32_t length : {0u, 1u, 5u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u}) {
    // The main chunk's own length: below 6 nothing is parsed; beyond the data it is cut to the data.
    Bytes file = good;
    file[2] = length & 0xFF; file[3] = (length >> 8) & 0xFF; file[4] = (length >> 16) & 0xFF; file[5] = length >> 24;
    const bool usable = length >= 6 && length < 0x80000000u;
    cases.push_back({"main length", file, usable ? 4 : 0, usable && length >= file.size() ? 2 : 0});
  }
  for (uint32_t length : {0u, 5u, 0xFFFFFFFFu}) {
    // A child too short to step over ends its parent's children: the vertex list after it is not reached.
    const Bytes bad = ChunkWithLength(0x1234, length, {});
    cases.push_back({"short child", Chunk(0x4D4D, {}, {Version(), Chunk(0x3D3D, {}, {bad, Named("o", {Chunk(0x4100, {}, {VertexList(kFour)})})})}), 0, 0});
  }
  {
    // A child reaching past its parent: parsed as far as the parent goes, then the parent ends.
    Bytes inner = Chunk(0x4100, {}, {VertexList(kFour)});
    inner[2] = 0xFF; inner[3] = 0xFF; inner[4] = 0x00;  // 65,535 bytes long
    cases.push_back({"child past parent", Chunk(0x4D4D, {}, {Version(), Chunk(0x3D3D, {}, {Named("o", {inner})})}), 4, 0});
  }
  {
    Bytes truncated = good;
    truncated.resize(good.size() - 8);  // the last face's record is cut
    cases.push_back({"truncated file", truncated, 4, 1});
    truncated.resize(good.size() - 30);  // into the vertex list
    cases.push_back({"truncated in vertices", truncated, 3, 0});
  }
  cases.push_back({"no editor chunk in main", Chunk(0x4D4D, {}, {Version(), Chunk(0x1111, {1, 2, 3, 4})}), 0, 0});
  {
    Bytes odd = Chunk(0x4D4D, Bytes{0x00}, {Chunk(0x3D3D, {}, {Named("o", {Chunk(0x4100, {}, {VertexList(kFour)})})})});
    // The editor chunk at an odd offset is never found by the even-offset scan.
    cases.push_back({"editor at odd offset", odd, 0, 0});
  }
  {
    Bytes name = {'n', 'o', 'z', 'e', 'r', 'o'};
    cases.push_back({"name without zero", Chunk(0x4D4D, {}, {Version(), Chunk(0x3D3D, {}, {Chunk(0x4000, name)})}), 0, 0});
  }
  cases.push_back({"vertex count beyond data", File({VertexList(kFour, 60000), FaceList({{0, 1, 2}})}), 4, 1});
  cases.push_back({"face count beyond data", File({VertexList(kFour), FaceList({{0, 1, 2}}, 65535)}), 4, 1});
  cases.push_back({"face index beyond vertices", File({VertexList(kFour), FaceList({{0, 1, 4}, {0, 1, 2}, {65535, 0, 1}})}), 4, 1});
  cases.push_back({"faces before vertices", File({FaceList({{0, 1, 2}}), VertexList(kFour)}), 4, 0});
  cases.push_back({"vertex list after faces drops them", File({VertexList(kFour), FaceList({{0, 1, 2}}), VertexList(kFour)}), 4, 0});
  cases.push_back({"vertex list of 0", File({VertexList({}), FaceList({{0, 1, 2}})}), 0, 0});
  cases.push_back({"face list header only", File({VertexList(kFour), ChunkWithLength(0x4120, 7, {0})}), 4, 0});
  {
    // 5,000 editor chunks inside each other, then a mesh at the bottom that lies too deep to be reached.
    Bytes nested = Chunk(0x4100, {}, {VertexList(kFour)});
    for (int i = 0; i < 5000; ++i) nested = Chunk(0x3D3D, {}, {nested});
    cases.push_back({"deep nesting", Chunk(0x4D4D, {}, {Version(), nested}), 0, 0});
  }
  {
    const float inf = std::numeric_limits<float>::infinity();
    cases.push_back({"extreme coordinates", File({VertexList({{std::nanf(""), inf, -inf}, {3e9f, -3e9f, 1e38f}, {0, 0, 0}}), FaceList({{0, 1, 2}})}), 3, 1});
  }
  return cases;
}

TEST(Loader3ds, MalformedFilesStayInsideTheirBytes) {
  for (const MalformedCase& k : MalformedCases()) {
    // An exact-size copy, so that AddressSanitizer sees any read past the data.
    auto* exact = new uint8_t[k.file.size() + 1];
    std::copy(k.file.begin(), k.file.end(), exact);
    OwnedMesh m;
    ParseMeshBytes(&m.mesh, exact, k.file.size());
    EXPECT_EQ(m.mesh.vertexCount, k.vertices) << k.name;
    EXPECT_EQ(m.mesh.faceCount, k.faces) << k.name;
    for (int i = 0; i < m.mesh.faceCount; ++i)
      for (const VertexRef* c : m.mesh.faces[i]->corners) EXPECT_GE(IndexOf(m.mesh, c->vertex), 0) << k.name;
    delete[] exact;
  }
}

TEST(Loader3ds, ExtremeCoordinatesAreClamped) {
  const float inf = std::numeric_limits<float>::infinity();
  const Bytes file = File({VertexList({{std::nanf(""), inf, -inf}, {3e9f, -3e9f, 1.6e7f}})});
  OwnedMesh m;
  ParseMeshBytes(&m.mesh, file.data(), file.size());
  ASSERT_EQ(m.mesh.vertexCount, 2);
  EXPECT_EQ(m.mesh.vertices[0]->localX, 0);
  EXPECT_EQ(m.mesh.vertices[0]->localY, INT32_MAX);
  EXPECT_EQ(m.mesh.vertices[0]->localZ, INT32_MIN);
  EXPECT_EQ(m.mesh.vertices[1]->localX, INT32_MAX);
  EXPECT_EQ(m.mesh.vertices[1]->localY, INT32_MIN);
  EXPECT_EQ(m.mesh.vertices[1]->localZ, 2048000000);
}

TEST(TextureTga, ConversionMovesTheBits) {
  struct Case { uint16_t source, texel; };
  const Case cases[] = {{0x7FFF, 0x79E7}, {0xFFFF, 0x79EF}, {0x001F, 0x7800}, {0x03E0, 0x01E0},
                        {0x7C00, 0x0007}, {0x8000, 0x0008}, {0x0000, 0x0000}, {0x0421, 0x0000}};
  for (const Case& k : cases) EXPECT_EQ(ConvertTexel(k.source), k.texel) << std::hex << k.source;
  for (uint32_t s = 0; s < 65536; ++s) EXPECT_EQ(ConvertTexel(static_cast<uint16_t>(s)) & 0x8610, 0) << s;
}

TEST(TextureTga, PixelsFromByte18AndMissingTexelsAreZero) {
  Bytes file(18, 0xAA);  // the header is not read
  PutU16(file, 0x7FFF);
  PutU16(file, 0x8000);
  file.push_back(0xFF);  // half a pixel: not a pixel
  Texture t{0, 0, nullptr};
  LoadTextureFromBytes(&t, file.data(), file.size(), 256, 256);
  ASSERT_NE(t.texels, nullptr);
  EXPECT_EQ(t.width, 256);
  EXPECT_EQ(t.texels[0], 0x79E7);
  EXPECT_EQ(t.texels[1], 0x0008);
  EXPECT_EQ(t.texels[2], 0);
  EXPECT_EQ(t.texels[65535], 0);
  // A small size still leaves the 65,536 texels the rasterizer addresses.
  LoadTextureFromBytes(&t, file.data(), file.size(), 2, 1);
  ASSERT_NE(t.texels, nullptr);
  EXPECT_EQ(t.texels[1], 0x0008);
  EXPECT_EQ(t.texels[65535], 0);
  // Unusable sizes leave no texels (and the rasterizer then draws nothing).
  for (int32_t size : {0, -1, 5000}) {
    LoadTextureFromBytes(&t, file.data(), file.size(), size, 256);
    EXPECT_EQ(t.texels, nullptr);
  }
  std::free(t.texels);
}

TEST(TextureTga, PlanarMappingOverTheXzBox) {
  // x from -1280 to 1280 (scale 102.4), z from 0 to 512; y plays no part.
  const Bytes file = File({VertexList({{-10, 0, 0}, {10, 5, 4}, {0, 0, 4}, {1.0f / 128, -7, 4}}), FaceList({{0, 1, 2}, {2, 1, 3}})});
  OwnedMesh m;
  ParseMeshBytes(&m.mesh, file.data(), file.size());
  Texture texture{256, 256, nullptr};
  MapTextureCoordinates(&m.mesh, &texture);
  const Face* f0 = m.mesh.faces[0];
  const Face* f1 = m.mesh.faces[1];
  EXPECT_EQ(f0->texture, &texture);
  EXPECT_EQ(f0->corners[0]->u, 0);
  EXPECT_EQ(f0->corners[0]->v, 0);
  EXPECT_EQ(f0->corners[1]->u, 262144);
  EXPECT_EQ(f0->corners[1]->v, 262144);
  EXPECT_EQ(f0->corners[2]->u, 131072);
  EXPECT_EQ(f1->corners[2]->u, 131174);
  EXPECT_EQ(f1->corners[2]->v, 262144);
  // The same vertex through two faces: equal coordinates.
  EXPECT_EQ(f1->corners[0]->u, f0->corners[2]->u);
  EXPECT_EQ(f1->corners[0]->v, f0->corners[2]->v);
}

TEST(TextureTga, FlatAxisGivesZeroInsteadOfDividing) {
  const Bytes file = File({VertexList({{1, 0, 2}, {1, 3, 2}, {1, 5, 2}}), FaceList({{0, 1, 2}})});
  OwnedMesh m;
  ParseMeshBytes(&m.mesh, file.data(), file.size());
  MapTextureCoordinates(&m.mesh, nullptr);
  for (const VertexRef* c : m.mesh.faces[0]->corners) {
    EXPECT_EQ(c->u, 0);
    EXPECT_EQ(c->v, 0);
  }
  EXPECT_EQ(m.mesh.faces[0]->texture, nullptr);
}

}  // namespace
