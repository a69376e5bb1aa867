// Culling, depth keys, the radix sort and the draw loop of the mesh renderer.
#include "engine3d/renderer.h"

#include <cstdlib>

#include "engine3d/canvas.h"
#include "engine3d/mesh.h"

bool IsFrontFacing(const Face* face) {
  const Vertex* a = face->corners[0]->vertex;
  const Vertex* b = face->corners[1]->vertex;
  const Vertex* c = face->corners[2]->vertex;
  const int32_t ax = a->screenX >> 4, ay = a->screenY >> 4;
  const int32_t bx = b->screenX >> 4, by = b->screenY >> 4;
  const int32_t cx = c->screenX >> 4, cy = c->screenY >> 4;
  // Twice the signed screen area, in 1/64 pixels so the products have more room before wrapping.
  // Corners (0,0), (0,1), (1,1) give 0 - (-64 x 64) = 4096, front-facing; the reverse order, or
  // zero area, is rejected.
  const int32_t value = WrapSub(WrapMul(WrapSub(cy, by), WrapSub(ax, bx)), WrapMul(WrapSub(ay, by), WrapSub(cx, bx)));
  return value > 0;
}

int32_t DepthValue(Fixed cameraZ) {
  if (cameraZ <= 0) return kNoDepth;
  if (cameraZ < 1024) return 65535;
  // Nearer means larger: 1024 gives 65535, the most 16 bits hold, and 2048 gives 32767.
  return 67107840 / cameraZ;
}

uint16_t FaceShade(Fixed normalX) {
  // A unit normal's -1024..1024 becomes a level 0..16; normalX 0 gives 8 x 2113 = 16904.
  return static_cast<uint16_t>(WrapMul(WrapAdd(normalX, 1024) >> 7, 2113));
}

void RadixPass(int shift, int32_t count, const uint32_t* source, uint32_t* destination) {
  int32_t counters[256] = {};
  for (int32_t i = 0; i < count; ++i) ++counters[(source[i] >> shift) & 255u];
  int32_t position = 0;
  for (int32_t& counter : counters) {
    const int32_t keys = counter;
    // Each count becomes its bucket's first output position. Filling in source order keeps equal
    // bytes in order, which the second pass of SortKeys relies on.
    counter = position;
    position += keys;
  }
  for (int32_t i = 0; i < count; ++i) destination[counters[(source[i] >> shift) & 255u]++] = source[i];
}

// Sorts by the low 16 bits only, ending back in `keys`; without the temporary the order stays as
// it was.
void SortKeys(uint32_t* keys, int32_t count) {
  if (count <= 1) return;
  auto* temporary = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * static_cast<size_t>(count)));
  if (temporary == nullptr) return;
  RadixPass(0, count, keys, temporary);
  RadixPass(8, count, temporary, keys);
  std::free(temporary);
}

void DrawMesh(Mesh* mesh, Canvas* canvas) {
  auto* keys = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * kKeyCapacity));
  if (keys == nullptr) return;
  int32_t count = 0;
  // The face index has just the key's upper 16 bits.
  const int32_t keyable = mesh->faceCount < 65536 ? mesh->faceCount : 65536;
  for (int32_t j = 0; j < keyable && count < kKeyCapacity; ++j) {
    const Face* face = mesh->faces[j];
    if (!IsFrontFacing(face)) continue;
    const int32_t depth = DepthValue(face->corners[0]->vertex->cameraZ);
    if (depth == kNoDepth) continue;
    // Face 3 at depth 32767 gives 196608 + 32767 = 229375.
    keys[count++] = static_cast<uint32_t>(depth) + (static_cast<uint32_t>(j) << 16);
  }
  SortKeys(keys, count);
  // Ascending keys draw far faces first, so nearer ones overwrite them.
  for (int32_t i = 0; i < count; ++i) {
    const Face* face = mesh->faces[keys[i] >> 16];
    DrawTexturedTriangle(canvas, face, FaceShade(face->normalX));
  }
  std::free(keys);
}
