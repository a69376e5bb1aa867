// The mesh renderer: back-face culling by the winding of the projected corners, a painter's order from
// a two-pass radix sort of 32-bit keys, and one textured, flat-shaded triangle per visible face.
//
// Key = depth value + face index x 65,536: the index in the high 16 bits, the depth value
// 67,107,840 / cameraZ of the face's first corner in the low 16 (larger is nearer). Faces are drawn in
// ascending depth value, ties in ascending index. Shade = ((normalX + 1024) >> 7) x 2113, a grey step
// of 0..16 red and blue units and twice that in green, fixed to the model.
// Limits: at most 13,000 front faces are keyed, the first in index order; faces at index 65,536 and
// beyond cannot be keyed and are not drawn; a first corner nearer than 1.0 (cameraZ 1..1023) keys as
// the nearest value 65,535, one at or behind the eye (cameraZ <= 0) is not drawn.
#pragma once
#include <cstdint>
#include "engine3d/fixed.h"

struct Face;
struct Mesh;
struct Canvas;

constexpr int32_t kKeyCapacity = 13000;
constexpr int32_t kNoDepth = -1;

bool IsFrontFacing(const Face* face);
// The low half of a key for a first corner at cameraZ, or kNoDepth when the face cannot be keyed.
int32_t DepthValue(Fixed cameraZ);
uint16_t FaceShade(Fixed normalX);
void DrawMesh(Mesh* mesh, Canvas* canvas);
// Stable ascending sort by the low 16 bits; the high 16 bits ride along. Left unsorted if memory runs out.
void SortKeys(uint32_t* keys, int32_t count);
void RadixPass(int shift, int32_t count, const uint32_t* source, uint32_t* destination);
