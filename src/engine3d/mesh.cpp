// Mesh records, the per-frame transform and projection, and the load-time face normal.
#include "engine3d/mesh.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine3d/load_memory.h"
#include "engine3d/texture_tga.h"

// Each owned block starts with the link to the next one; the payload follows at an offset that keeps
// it aligned for any record.
struct MeshBlock {
  MeshBlock* next;
};
namespace {
// The larger of the link's size and the strictest fundamental alignment: with an 8-byte pointer
// and 16-byte alignment, payloads start 16 bytes into the block.
constexpr size_t kBlockHeader = alignof(std::max_align_t) > sizeof(MeshBlock) ? alignof(std::max_align_t) : sizeof(MeshBlock);
}

void InitVertex(Vertex* vertex, Fixed x, Fixed y, Fixed z) {
  vertex->localX = x;
  vertex->localY = y;
  vertex->localZ = z;
  vertex->cameraX = vertex->cameraY = vertex->cameraZ = 0;
  // Nothing reads the screen position before the first projection; zero keeps it defined anyway.
  vertex->screenX = vertex->screenY = 0;
}

// Pointers are overwritten without being freed, so on a mesh that still owns blocks this would
// leak them; FreeMesh calls it only after releasing everything.
void InitMesh(Mesh* mesh) {
  mesh->vertexCount = 0;
  mesh->faceCount = 0;
  mesh->vertices = nullptr;
  mesh->faces = nullptr;
  mesh->blocks = nullptr;
  mesh->texture = nullptr;
  mesh->outOfMemory = false;
}

void* MeshAllocate(Mesh* mesh, size_t bytes) {
  // The test keeps header plus payload from wrapping round to a small block.
  void* memory = bytes > SIZE_MAX - kBlockHeader ? nullptr : LoadAllocate(kBlockHeader + bytes);
  if (memory == nullptr) {
    // The flag stays set until InitMesh; ParseChildren checks it to stop the walk.
    mesh->outOfMemory = true;
    return nullptr;
  }
  auto* block = static_cast<MeshBlock*>(memory);
  block->next = mesh->blocks;
  mesh->blocks = block;
  return static_cast<unsigned char*>(memory) + kBlockHeader;
}

void FreeMesh(Mesh* mesh) {
  for (MeshBlock* block = mesh->blocks; block != nullptr;) {
    // The link lives inside the block, so it is read before the block is freed.
    MeshBlock* next = block->next;
    std::free(block);
    block = next;
  }
  // The texture record and its texels are freed separately from the block list.
  if (mesh->texture != nullptr) {
    std::free(mesh->texture->texels);
    std::free(mesh->texture);
  }
  InitMesh(mesh);
}

void TransformVertex(Vertex* vertex, const Matrix* matrix) {
  const Fixed* m = matrix->element;
  Fixed* out[3] = {&vertex->cameraX, &vertex->cameraY, &vertex->cameraZ};
  for (int r = 0; r < 3; ++r) {
    // Each product is shifted back to 10 fraction bits before it is summed; the translation is
    // added unscaled.
    Fixed value = FixedMul(m[4 * r], vertex->localX);
    value = WrapAdd(value, FixedMul(m[4 * r + 1], vertex->localY));
    value = WrapAdd(value, FixedMul(m[4 * r + 2], vertex->localZ));
    *out[r] = WrapAdd(value, m[4 * r + 3]);
  }
}

void ProjectVertex(Vertex* vertex) {
  // Dividing by depth / 512 supplies the focal length. With cameraX 1024 and cameraZ 2048, d is 4
  // and 1048576 / 4 = 262144, or 256.0 pixels right of centre. Depth therefore counts in steps of
  // 0.5.
  int32_t d = vertex->cameraZ >> 9;
  if (d < 1) d = 1;
  vertex->screenX = WrapAdd(WrapDiv(WrapShl(vertex->cameraX, 10), d), 163840);
  vertex->screenY = WrapAdd(WrapDiv(WrapShl(vertex->cameraY, 10), d), 122880);
}

void TransformMesh(Mesh* mesh, Matrix matrix) {
  for (int32_t i = 0; i < mesh->vertexCount; ++i) {
    Vertex* vertex = mesh->vertices[i];
    TransformVertex(vertex, &matrix);
    ProjectVertex(vertex);
  }
}

int32_t TruncateToInt32(double value) {
  // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Normalizes the cross product of the edges from corner 0 to corners 1 and 2, so swapping those
// two corners flips the normal. It reads model-space positions, which the per-frame transform
// leaves alone.
void ComputeFaceNormal(Face* face) {
  const Vertex* a = face->corners[0]->vertex;
  const Vertex* b = face->corners[1]->vertex;
  const Vertex* c = face->corners[2]->vertex;
  auto edge = [](Fixed to, Fixed from) { return static_cast<double>(WrapSub(to, from)) * 0.0009765625; };
  const double e1x = edge(b->localX, a->localX), e1y = edge(b->localY, a->localY), e1z = edge(b->localZ, a->localZ);
  const double e2x = edge(c->localX, a->localX), e2y = edge(c->localY, a->localY), e2z = edge(c->localZ, a->localZ);
  const double nx = e1y * e2z - e1z * e2y;
  const double ny = e1z * e2x - e1x * e2z;
  const double nz = e1x * e2y - e1y * e2x;
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (!(length > 0.0)) {
    face->normalX = face->normalY = face->normalZ = 0;
    return;
  }
  const double r = 1.0 / length;
  face->normalX = TruncateToInt32(nx * r * 1024.0);
  face->normalY = TruncateToInt32(ny * r * 1024.0);
  face->normalZ = TruncateToInt32(nz * r * 1024.0);
}
