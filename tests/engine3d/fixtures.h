// Hand-made inputs for the 3D engine's tests: 3DS chunks built byte by byte, and small meshes whose
// vertices are placed straight on the screen.
#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "engine3d/mesh.h"
#include "engine3d/texture_tga.h"

namespace e3dtest {

using Bytes = std::vector<uint8_t>;

inline void PutU16(Bytes& b, uint32_t v) { b.push_back(v & 0xFF); b.push_back((v >> 8) & 0xFF); }
inline void PutU32(Bytes& b, uint32_t v) { PutU16(b, v & 0xFFFF); PutU16(b, v >> 16); }
inline void PutFloat(Bytes& b, float f) { uint32_t v; std::memcpy(&v, &f, 4); PutU32(b, v); }
inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// A chunk whose length field counts header, data and children.
inline Bytes Chunk(uint16_t id, const Bytes& data, std::initializer_list<Bytes> children = {}) {
  size_t length = 6 + data.size();
  for (const Bytes& c : children) length += c.size();
  Bytes b;
  PutU16(b, id);
  PutU32(b, static_cast<uint32_t>(length));
  Append(b, data);
  for (const Bytes& c : children) Append(b, c);
  return b;
}
// A chunk with a length field of the caller's choosing (malformed files).
inline Bytes ChunkWithLength(uint16_t id, uint32_t length, const Bytes& rest) {
  Bytes b;
  PutU16(b, id);
  PutU32(b, length);
  Append(b, rest);
  return b;
}

struct Xyz { float x, y, z; };
inline Bytes VertexList(const std::vector<Xyz>& v, int declared = -1) {
  Bytes d;
  PutU16(d, declared < 0 ? static_cast<uint32_t>(v.size()) : static_cast<uint32_t>(declared));
  for (const Xyz& p : v) { PutFloat(d, p.x); PutFloat(d, p.y); PutFloat(d, p.z); }
  return Chunk(0x4110, d);
}
struct Tri { uint16_t a, b, c; };
inline Bytes FaceList(const std::vector<Tri>& f, int declared = -1, std::initializer_list<Bytes> children = {}) {
  Bytes d;
  PutU16(d, declared < 0 ? static_cast<uint32_t>(f.size()) : static_cast<uint32_t>(declared));
  for (const Tri& t : f) { PutU16(d, t.a); PutU16(d, t.b); PutU16(d, t.c); PutU16(d, 0); }
  return Chunk(0x4120, d, children);
}
inline Bytes Named(const char* name, std::initializer_list<Bytes> children) {
  Bytes d(name, name + std::strlen(name) + 1);
  return Chunk(0x4000, d, children);
}
inline Bytes Version() { Bytes d; PutU32(d, 3); return Chunk(0x0002, d); }
// main { version, editor { object "cube" { trimesh { parts } } } }
inline Bytes File(std::initializer_list<Bytes> trimeshParts) {
  return Chunk(0x4D4D, {}, {Version(), Chunk(0x3D3D, {}, {Named("obj", {Chunk(0x4100, {}, trimeshParts)})})});
}

// A mesh made in memory; FreeMesh gives it back.
struct OwnedMesh {
  Mesh mesh;
  OwnedMesh() { InitMesh(&mesh); }
  ~OwnedMesh() { FreeMesh(&mesh); }
  OwnedMesh(const OwnedMesh&) = delete;
  OwnedMesh& operator=(const OwnedMesh&) = delete;
};

// A texture of 256 x 256 texels where texel n holds n, so a pixel tells which texel it read.
struct IndexTexture {
  Texture texture{256, 256, nullptr};
  std::vector<uint16_t> texels = std::vector<uint16_t>(65536);
  IndexTexture() {
    for (int i = 0; i < 65536; ++i) texels[i] = static_cast<uint16_t>(i);
    texture.texels = texels.data();
  }
};

// One face whose corners sit at given screen positions (Fixed) with given u, v (Fixed).
struct ScreenCorner { Fixed x, y, u, v; };
struct ScreenFace {
  Vertex vertices[3];
  VertexRef refs[3];
  Face face{};
  ScreenFace(const ScreenFace&) = delete;
  ScreenFace(ScreenCorner a, ScreenCorner b, ScreenCorner c, Texture* texture) {
    const ScreenCorner corners[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
      InitVertex(&vertices[i], 0, 0, 0);
      vertices[i].screenX = corners[i].x;
      vertices[i].screenY = corners[i].y;
      refs[i] = VertexRef{&vertices[i], corners[i].u, corners[i].v};
      face.corners[i] = &refs[i];
    }
    face.texture = texture;
  }
};

}  // namespace e3dtest
