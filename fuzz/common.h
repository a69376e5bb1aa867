// What both fuzz targets do after loading: check that the mesh the loader made holds together, map it,
// and draw it once into a scratch back buffer the way the 3D test draws a frame. A broken invariant
// traps, so libFuzzer keeps the input as a crash like any sanitizer report.
#pragma once
#include <cstdint>
#include <unordered_set>

#include "engine3d/canvas.h"
#include "engine3d/fixed.h"
#include "engine3d/mesh.h"
#include "engine3d/renderer.h"
#include "engine3d/texture_tga.h"

namespace fuzzcheck {

inline void Require(bool ok) {
  if (!ok) __builtin_trap();
}

// Every face has three corners on three different vertices of the mesh's own vertex array.
inline void CheckMesh(const Mesh& mesh) {
  Require(mesh.vertexCount >= 0 && mesh.vertexCount <= 65535);
  Require(mesh.faceCount >= 0 && mesh.faceCount <= 65535);
  Require(mesh.vertexCount == 0 || mesh.vertices != nullptr);
  Require(mesh.faceCount == 0 || mesh.faces != nullptr);
  std::unordered_set<const Vertex*> owned;
  for (int32_t i = 0; i < mesh.vertexCount; ++i) owned.insert(mesh.vertices[i]);
  for (int32_t j = 0; j < mesh.faceCount; ++j) {
    const Face* face = mesh.faces[j];
    Require(face != nullptr);
    for (const VertexRef* corner : face->corners) Require(corner != nullptr && owned.count(corner->vertex) == 1);
    Require(face->corners[0]->vertex != face->corners[1]->vertex && face->corners[1]->vertex != face->corners[2]->vertex &&
            face->corners[0]->vertex != face->corners[2]->vertex);
  }
}

// When every vertex lies inside the box the mapping starts from, u and v stay within 0 .. 256.0.
inline void CheckMapping(const Mesh& mesh) {
  for (int32_t i = 0; i < mesh.vertexCount; ++i) {
    const Vertex* v = mesh.vertices[i];
    if (v->localX < -1024000 || v->localX > 1024000 || v->localZ < -1024000 || v->localZ > 1024000) return;
  }
  for (int32_t j = 0; j < mesh.faceCount; ++j)
    for (const VertexRef* c : mesh.faces[j]->corners) Require(c->u >= 0 && c->u <= 262144 && c->v >= 0 && c->v <= 262144);
}

// One frame of the 3D test's placement (a quarter turn in) drawn into a private back buffer.
inline void DrawOnce(Mesh* mesh) {
  static uint16_t backBuffer[kCanvasPixels];
  static Canvas canvas;
  static bool made = false;
  if (!made) {
    CreateCanvas(&canvas);
    canvas.backBuffer = backBuffer;
    renderPitch = 240;
    made = true;
  }
  Matrix matrix;
  SetEulerRotation(&matrix, 196608, 65536, 2048);
  AddTranslation(&matrix, 0, 227328, 1126400);
  ClearCanvas(&canvas);
  TransformMesh(mesh, matrix);
  DrawMesh(mesh, &canvas);
}

}  // namespace fuzzcheck
