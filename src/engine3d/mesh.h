// The triangle mesh of the 3D engine and the work done on it outside the rasterizer: the per-frame
// transform and projection of every vertex, and the face normal made once per face at load time.
//
// All numbers are Fixed (1024 = 1.0). Screen positions are back-buffer pixels as Fixed, with the centre
// of projection at (160.0, 120.0) and a focal length of 512 pixels; rows grow with camera y.
// Ownership: every Vertex, VertexRef and Face, both address arrays and the Texture record that the
// mapping makes belong to the Mesh. The program keeps its mesh to the end; tools and tests give one
// back with FreeMesh, which is why the mesh records every block it owns in `blocks`.
#pragma once
#include <cstddef>
#include <cstdint>
#include "engine3d/fixed.h"

struct Texture;

struct Vertex {
  Fixed localX, localY, localZ;     // model space; the 3DS loader stores file units x 128
  Fixed cameraX, cameraY, cameraZ;  // after the frame's transform; cameraZ grows away from the viewer
  Fixed screenX, screenY;           // projected, back-buffer pixels
};

// One face corner: texture coordinates belong to the corner, not to the vertex.
struct VertexRef {
  Vertex* vertex;
  Fixed u, v;  // texel column and row, 0 .. 256.0
};

struct Face {
  VertexRef* corners[3];            // in the order of the face's record in the file
  Texture* texture;                 // shared by all faces; null when it could not be made
  Fixed normalX, normalY, normalZ;  // model-space unit normal x 1024, truncated; (0,0,0) when degenerate
};

struct MeshBlock;  // header of one owned allocation

struct Mesh {
  int32_t vertexCount;
  int32_t faceCount;
  Vertex** vertices;
  Face** faces;
  MeshBlock* blocks;  // every allocation the mesh owns, newest first
  Texture* texture;   // the Texture the mapping made, owned here; may be null
  bool outOfMemory;   // a MeshAllocate failed since InitMesh: the mesh is not what the file holds
};

void InitVertex(Vertex* vertex, Fixed x, Fixed y, Fixed z);
void InitMesh(Mesh* mesh);
// Zeroed storage of `bytes` owned by the mesh (freed by FreeMesh), from LoadAllocate; null when
// memory runs out, which also sets the mesh's outOfMemory.
void* MeshAllocate(Mesh* mesh, size_t bytes);
// Frees everything the mesh owns, its texture included, and leaves it empty.
void FreeMesh(Mesh* mesh);

void TransformVertex(Vertex* vertex, const Matrix* matrix);
// A camera depth below 0.5 (512) has no projection of its own: the divisor is taken as 1 (0.5 units),
// so the vertex lands far off screen, where the rasterizer's bound skips it.
void ProjectVertex(Vertex* vertex);
void TransformMesh(Mesh* mesh, Matrix matrix);
// A face whose corners are collinear or coincide gets the normal (0, 0, 0).
void ComputeFaceNormal(Face* face);

// Truncation toward zero into 32 bits with the out-of-range cases made defined: NaN gives 0, values
// beyond the range give its nearest end.
int32_t TruncateToInt32(double value);
