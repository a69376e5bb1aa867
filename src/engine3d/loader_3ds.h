// The 3DS mesh loader: one read of the model file, then a walk of its chunk tree that keeps the last
// vertex list and the last face list of the triangle meshes.
//
// Chunk: 2-byte id, 4-byte length (header, data and children), little-endian. Understood: 0x4D4D main,
// 0x3D3D editor, 0x4000 named object, 0x4100 triangle mesh, 0x4110 vertex list, 0x4120 face list;
// every other chunk is stepped over whole. Coordinates become Fixed x 128 (one file unit is 0.125).
//
// Malformed input stays inside the bytes read and always ends:
// - a chunk reaching past its parent's end or past the bytes read is parsed as far as the data goes;
// - a child whose length is below 6 (0xFFFFFFFF included) ends its parent's list of children;
// - chunks nested deeper than kChunkDepthLimit are stepped over, not entered;
// - a main chunk without 0x3D3D or 0xB000 at an even offset inside it has no children;
// - an object name without its zero byte inside the chunk ends that chunk;
// - vertex and face counts beyond the chunk's data are cut to the records present;
// - faces that repeat an index, or index a vertex that does not exist, are dropped;
// - a new vertex list drops the faces made from the one before it (they would point outside the mesh);
// - coordinates that are NaN or whose product with 128 leaves 32 bits become 0 or the range's end;
// - when memory runs out the load stops and the mesh is left empty, its texture too: the result says
//   so (LoadStatus::OutOfMemory), and the caller reports it rather than draw a smaller model.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine3d/load_memory.h"

struct Mesh;

constexpr uint32_t kMeshFileLimit = 819200;
constexpr int kChunkDepthLimit = 32;

// Start-up step: the 4-byte-aligned scratch word through which every file field is read.
void InitFieldScratch();

// Reads at most 819,200 bytes of the device file at path into the empty mesh, then maps the texture.
// A file that cannot be opened leaves the mesh empty and loads no texture (NotOpened). Out of memory
// anywhere, the texture included, leaves the mesh empty (OutOfMemory).
LoadStatus LoadMesh(Mesh* mesh, const char16_t* path);
// The parse alone, on the bytes of a file in memory (at most the first 819,200 are looked at): Loaded,
// or OutOfMemory with the mesh left empty.
LoadStatus ParseMeshBytes(Mesh* mesh, const uint8_t* bytes, size_t size);
// ParseMeshBytes followed by the texture step, as LoadMesh does after its read.
LoadStatus LoadMeshFromBytes(Mesh* mesh, const uint8_t* bytes, size_t size);

// Handles the chunk at `chunk`, whose data may not reach past `limit`, and the children it enters;
// returns the chunk's length field as a signed number. `depth` counts the chunks above this one.
int32_t ParseChunk(Mesh* mesh, const uint8_t* chunk, const uint8_t* limit, int depth);
