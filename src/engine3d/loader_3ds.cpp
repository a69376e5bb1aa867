// The 3DS chunk walk. Every 2- and 4-byte field is copied byte by byte into the aligned FieldScratch and
// loaded from there, so fields may lie at any offset of the file.
#include "engine3d/loader_3ds.h"

#include <cstdlib>
#include <cstring>

#include "engine3d/device_file.h"
#include "engine3d/mesh.h"
#include "engine3d/texture_tga.h"

namespace {

void* fieldScratchBlock = nullptr;  // the 8-byte block; kept so the scratch is never lost
uint32_t* FieldScratch = nullptr;

uint16_t ReadU16(const uint8_t* at) {
  std::memcpy(FieldScratch, at, 2);
  uint16_t value;
  std::memcpy(&value, FieldScratch, 2);
  return value;
}

uint32_t ReadU32(const uint8_t* at) {
  std::memcpy(FieldScratch, at, 4);
  return *FieldScratch;
}

float ReadFloat(const uint8_t* at) {
  std::memcpy(FieldScratch, at, 4);
  float value;
  std::memcpy(&value, FieldScratch, 4);
  return value;
}

Fixed ScaleCoordinate(float value) {
  return TruncateToInt32(static_cast<double>(value * 128.0f));
}

// The children of a chunk from `offset` up to `length`, each stepped by its own length.
void ParseChildren(Mesh* mesh, const uint8_t* chunk, int32_t offset, int32_t length, int depth) {
  while (offset < length && !mesh->outOfMemory) {
    const int32_t room = length - offset;
    if (room < 6) return;
    const uint8_t* child = chunk + offset;
    const auto childLength = static_cast<int32_t>(ReadU32(child + 2));
    if (childLength < 6) return;
    ParseChunk(mesh, child, chunk + length, depth + 1);
    offset += childLength > room ? room : childLength;
  }
}

// Offset of the first 0x3D3D or 0xB000 at an even offset from 6, or 0 when there is none.
int32_t ScanMainChunk(const uint8_t* chunk, int32_t length) {
  for (int32_t offset = 6; offset + 2 <= length; offset += 2) {
    const uint16_t value = ReadU16(chunk + offset);
    if (value == 0x3D3D || value == 0xB000) return offset;
  }
  return 0;
}

// Offset just past the zero byte that ends the name, or 0 when the chunk holds none.
int32_t SkipName(const uint8_t* chunk, int32_t length) {
  for (int32_t offset = 6; offset < length; ++offset) {
    if (chunk[offset] == 0) return offset + 1;
  }
  return 0;
}

// A list's declared count (2 bytes at offset 6) and how many of its records the chunk really holds.
struct ListSize {
  int32_t declared;
  int32_t present;
};
ListSize SizeOfList(const uint8_t* chunk, int32_t length, int32_t recordBytes) {
  const int32_t declared = ReadU16(chunk + 6);
  const int32_t fit = (length - 8) / recordBytes;
  return ListSize{declared, declared < fit ? declared : fit};
}

int32_t ReadVertexList(Mesh* mesh, const uint8_t* chunk, int32_t length) {
  if (length < 8) return length;
  const ListSize size = SizeOfList(chunk, length, 12);
  const int32_t made = size.present;
  // Faces made from the previous list would keep pointing at vertices no longer in the mesh.
  mesh->faceCount = 0;
  mesh->faces = nullptr;
  mesh->vertexCount = 0;
  mesh->vertices = made == 0 ? nullptr : static_cast<Vertex**>(MeshAllocate(mesh, sizeof(Vertex*) * made));
  if (mesh->vertices == nullptr) return length;
  for (int32_t i = 0; i < made; ++i) {
    auto* vertex = static_cast<Vertex*>(MeshAllocate(mesh, sizeof(Vertex)));
    if (vertex == nullptr) return length;
    const uint8_t* record = chunk + 8 + 12 * i;
    InitVertex(vertex, ScaleCoordinate(ReadFloat(record)), ScaleCoordinate(ReadFloat(record + 4)),
               ScaleCoordinate(ReadFloat(record + 8)));
    mesh->vertices[i] = vertex;
    mesh->vertexCount = i + 1;
  }
  return 8 + 12 * size.declared;
}

int32_t ReadFaceList(Mesh* mesh, const uint8_t* chunk, int32_t length) {
  if (length < 8) return length;
  const ListSize size = SizeOfList(chunk, length, 8);
  const int32_t listed = size.present;
  mesh->faceCount = 0;
  mesh->faces = listed == 0 ? nullptr : static_cast<Face**>(MeshAllocate(mesh, sizeof(Face*) * listed));
  if (mesh->faces == nullptr) return length;
  int32_t kept = 0;
  for (int32_t i = 0; i < listed; ++i) {
    const uint8_t* record = chunk + 8 + 8 * i;
    const int32_t index[3] = {ReadU16(record), ReadU16(record + 2), ReadU16(record + 4)};
    if (index[0] == index[1] || index[1] == index[2] || index[0] == index[2]) continue;
    if (index[0] >= mesh->vertexCount || index[1] >= mesh->vertexCount || index[2] >= mesh->vertexCount) continue;
    auto* face = static_cast<Face*>(MeshAllocate(mesh, sizeof(Face)));
    if (face == nullptr) return length;
    for (int c = 0; c < 3; ++c) {
      auto* corner = static_cast<VertexRef*>(MeshAllocate(mesh, sizeof(VertexRef)));
      if (corner == nullptr) return length;
      corner->vertex = mesh->vertices[index[c]];
      face->corners[c] = corner;
    }
    mesh->faces[kept] = face;
    mesh->faceCount = ++kept;
    ComputeFaceNormal(face);
  }
  return 8 + 8 * size.declared;
}

}  // namespace

void InitFieldScratch() {
  if (FieldScratch != nullptr) return;
  fieldScratchBlock = std::malloc(8);
  if (fieldScratchBlock == nullptr) return;
  const uintptr_t aligned = (reinterpret_cast<uintptr_t>(fieldScratchBlock) + 4) & ~uintptr_t{3};
  FieldScratch = reinterpret_cast<uint32_t*>(aligned);
}

int32_t ParseChunk(Mesh* mesh, const uint8_t* chunk, const uint8_t* limit, int depth) {
  const uint16_t id = ReadU16(chunk);
  const auto lengthField = static_cast<int32_t>(ReadU32(chunk + 2));
  // The part of the chunk that is really there: its length, cut at the parent's end.
  const ptrdiff_t available = limit - chunk;
  const int32_t length = lengthField > available ? static_cast<int32_t>(available) : lengthField;
  if (length < 6 || depth >= kChunkDepthLimit) return lengthField;

  int32_t children = 0;
  switch (id) {
    case 0x4D4D: children = ScanMainChunk(chunk, length); break;
    case 0x3D3D:
    case 0x4100: children = 6; break;
    case 0x4000: children = SkipName(chunk, length); break;
    case 0x4110: children = ReadVertexList(mesh, chunk, length); break;
    case 0x4120: children = ReadFaceList(mesh, chunk, length); break;
    default: return lengthField;
  }
  if (children > 0) ParseChildren(mesh, chunk, children, length, depth);
  return lengthField;
}

namespace {

// What is left of a mesh whose load ran out of memory: nothing, so that no part of it is ever drawn.
LoadStatus EmptiedForWantOfMemory(Mesh* mesh) {
  FreeMesh(mesh);
  return LoadStatus::OutOfMemory;
}

// The texture step after a parse that succeeded.
LoadStatus MapTextureOf(Mesh* mesh) {
  return MapTexture(mesh) == LoadStatus::OutOfMemory ? EmptiedForWantOfMemory(mesh) : LoadStatus::Loaded;
}

}  // namespace

LoadStatus ParseMeshBytes(Mesh* mesh, const uint8_t* bytes, size_t size) {
  if (FieldScratch == nullptr) InitFieldScratch();
  if (FieldScratch == nullptr) return LoadStatus::OutOfMemory;
  if (bytes == nullptr) return LoadStatus::Loaded;
  if (size > kMeshFileLimit) size = kMeshFileLimit;
  if (size < 6) return LoadStatus::Loaded;
  ParseChunk(mesh, bytes, bytes + size, 0);
  return mesh->outOfMemory ? EmptiedForWantOfMemory(mesh) : LoadStatus::Loaded;
}

LoadStatus LoadMeshFromBytes(Mesh* mesh, const uint8_t* bytes, size_t size) {
  if (ParseMeshBytes(mesh, bytes, size) == LoadStatus::OutOfMemory) return LoadStatus::OutOfMemory;
  return MapTextureOf(mesh);
}

LoadStatus LoadMesh(Mesh* mesh, const char16_t* path) {
  auto* buffer = static_cast<uint8_t*>(LoadAllocate(kMeshFileLimit));
  uint32_t got = 0;
  const DeviceFileResult result = ReadDeviceFile(path, buffer, kMeshFileLimit, &got);
  if (result == DeviceFileResult::OpenFailed) {
    std::free(buffer);
    return LoadStatus::NotOpened;
  }
  if (buffer == nullptr) return EmptiedForWantOfMemory(mesh);
  const LoadStatus parsed = ParseMeshBytes(mesh, buffer, got);
  std::free(buffer);
  if (parsed == LoadStatus::OutOfMemory) return parsed;
  return MapTextureOf(mesh);
}
