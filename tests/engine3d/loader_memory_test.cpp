// Running out of memory while loading: one allocation of a load made to fail (engine3d/test_hooks.h)
// at points spread over a whole load of the installed bull, its texture included. Each load must say
// OutOfMemory and leave the mesh empty, never a model with fewer faces; the allocation after the last
// one a load needs fails nothing, and the load is whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "engine3d/loader_3ds.h"
#include "engine3d/mesh.h"
#include "engine3d/test_hooks.h"
#include "engine3d/texture_tga.h"
#include "fixtures.h"
#include "handheld/files.h"

namespace {

using namespace e3dtest;

const char16_t kBull[] = u"\\Program Files\\Quorvane\\bull.3ds";

class LoaderMemory : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(handheld::SetDeviceRoot(QUORVANE_SOURCE_DIR "/device", nullptr)); }
  void TearDown() override { FailLoadAllocationForTests(0); }
};

void ExpectEmpty(const Mesh& mesh) {
  EXPECT_EQ(mesh.vertexCount, 0);
  EXPECT_EQ(mesh.faceCount, 0);
  EXPECT_EQ(mesh.vertices, nullptr);
  EXPECT_EQ(mesh.faces, nullptr);
  EXPECT_EQ(mesh.blocks, nullptr);
  EXPECT_EQ(mesh.texture, nullptr);
}

TEST_F(LoaderMemory, AFailedAllocationAnywhereInTheBullsLoadIsReportedAndKeepsNothing) {
  OwnedMesh whole;
  const uint64_t before = LoadAllocationsForTests();
  ASSERT_EQ(LoadMesh(&whole.mesh, kBull), LoadStatus::Loaded);
  const uint64_t needed = LoadAllocationsForTests() - before;
  ASSERT_GT(whole.mesh.faceCount, 1000);
  ASSERT_NE(whole.mesh.texture, nullptr);
  // The file buffer, the vertex list, the vertices, the face list, faces and corners, the texture
  // record, its texels and the skin's file buffer: the first and last few, and every 7th between (a
  // face takes four allocations, so the step meets faces and each of their corners alike).
  std::set<uint64_t> failing = {1, 2, 3, 4, needed - 3, needed - 2, needed - 1, needed};
  for (uint64_t n = 5; n < needed - 3; n += 7) failing.insert(n);
  for (uint64_t n : failing) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(needed) + " fails");
    OwnedMesh m;
    FailLoadAllocationForTests(n);
    EXPECT_EQ(LoadMesh(&m.mesh, kBull), LoadStatus::OutOfMemory);
    ExpectEmpty(m.mesh);
  }
  OwnedMesh again;
  FailLoadAllocationForTests(needed + 1);
  EXPECT_EQ(LoadMesh(&again.mesh, kBull), LoadStatus::Loaded);
  EXPECT_EQ(again.mesh.vertexCount, whole.mesh.vertexCount);
  EXPECT_EQ(again.mesh.faceCount, whole.mesh.faceCount);
}

TEST_F(LoaderMemory, TheOtherResultsOfALoad) {
  OwnedMesh missing;
  EXPECT_EQ(LoadMesh(&missing.mesh, u"\\No Such Folder\\bull.3ds"), LoadStatus::NotOpened);
  ExpectEmpty(missing.mesh);
  // An empty file holds nothing, and loads as such.
  OwnedMesh nothing;
  EXPECT_EQ(LoadMeshFromBytes(&nothing.mesh, nullptr, 0), LoadStatus::Loaded);
  EXPECT_EQ(nothing.mesh.faceCount, 0);
}

TEST_F(LoaderMemory, TheParseAndTheTextureSayWhenMemoryRanOut) {
  // Four vertices, two faces: allocation 8 is the first face's first corner (after the vertex list,
  // four vertices, the face list and the face).
  const Bytes file = File({VertexList({{0, 0, 0}, {8, 0, 0}, {0, 8, 0}, {0, 0, 8}}), FaceList({{0, 1, 2}, {1, 2, 3}})});
  OwnedMesh cut;
  FailLoadAllocationForTests(8);
  EXPECT_EQ(ParseMeshBytes(&cut.mesh, file.data(), file.size()), LoadStatus::OutOfMemory);
  ExpectEmpty(cut.mesh);

  struct Case { const char* what; uint64_t failing; bool fromFile; };
  const Case cases[] = {{"texels, from bytes", 1, false}, {"texels, from the file", 1, true},
                        {"the file's buffer", 2, true}};
  const Bytes tga(18 + 2 * 4, 0x55);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Texture texture{0, 0, nullptr};
    FailLoadAllocationForTests(c.failing);
    const LoadStatus status = c.fromFile ? LoadTexture(&texture, u"\\Program Files\\Quorvane\\cowskin.tga", 256, 256)
                                         : LoadTextureFromBytes(&texture, tga.data(), tga.size(), 2, 2);
    EXPECT_EQ(status, LoadStatus::OutOfMemory);
    EXPECT_EQ(texture.texels, nullptr);
  }
}

}  // namespace
