// Malformed mesh and texture files, made byte by byte, with what the loaders keep of each. One table
// serves twice: the loader tests assert the results, and the fuzz seed writer (fuzz/make_seeds.cpp)
// turns every case into a seed file, so the fuzzers start from exactly the inputs the tests pin down.
//
// A mesh case gives the vertex and face counts the parse leaves; a texture case gives how many pixels
// the file supplies from byte 18 on (the rest of the 256 x 256 texels are 0).
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "fixtures.h"

namespace e3dtest {

struct MeshCase {
  std::string name;  // also the seed's file name, so letters, digits and dashes only
  Bytes file;
  int vertices;
  int faces;
};

struct TextureCase {
  std::string name;
  Bytes file;
  int pixels;  // texels 0 .. pixels - 1 come from the file's words at bytes 18 + 2i
};

// A square on the x-z plane in two faces: a mesh whose mapping has extent on both axes.
inline const std::vector<Xyz>& SquareVertices() {
  static const std::vector<Xyz> v = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
  return v;
}
inline Bytes SquareMesh() { return Chunk(0x4100, {}, {VertexList(SquareVertices()), FaceList({{0, 1, 2}, {1, 3, 2}})}); }
inline Bytes InEditor(std::initializer_list<Bytes> editorChildren) {
  return Chunk(0x4D4D, {}, {Version(), Chunk(0x3D3D, {}, editorChildren)});
}

inline void SetLength(Bytes& b, size_t at, uint32_t length) {
  for (int i = 0; i < 4; ++i) b[at + 2 + i] = static_cast<uint8_t>(length >> (8 * i));
}
inline size_t Find(const Bytes& b, uint16_t id) {
  for (size_t i = 0; i + 1 < b.size(); ++i)
    if (b[i] == (id & 0xFF) && b[i + 1] == (id >> 8)) return i;
  return b.size();
}
inline std::string Hex(uint32_t v) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (int shift = 28; shift >= 0; shift -= 4) s += digits[(v >> shift) & 15];
  return s;
}

// A well-formed file of exactly `size` bytes whose face list ends on its last byte; a filler chunk
// before the object takes up the room. Cut to 819,200 bytes, a file one byte longer loses its last face.
inline Bytes FileOfSize(size_t size) {
  const Bytes object = Named("o", {SquareMesh()});
  const size_t headers = 6 + Version().size() + 6 + object.size() + 6;
  Bytes file = InEditor({Chunk(0x0100, Bytes(size - headers, 0xA5)), object});
  return file;
}

inline std::vector<MeshCase> MalformedMeshCases() {
  std::vector<MeshCase> cases;
  const Bytes good = InEditor({Named("o", {SquareMesh()})});
  const size_t editor = Find(good, 0x3D3D);
  const size_t vertexList = Find(good, 0x4110);
  const size_t faceList = Find(good, 0x4120);

  cases.push_back({"well-formed", good, 4, 2});
  cases.push_back({"empty", {}, 0, 0});
  cases.push_back({"five-bytes", Bytes(good.begin(), good.begin() + 5), 0, 0});
  // Lengths below a header, a header alone, and lengths read as negative: the chunk holds nothing.
  for (uint32_t length : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 0x80000000u, 0xFFFFFFFFu}) {
    Bytes main = good;
    SetLength(main, 0, length);
    cases.push_back({"main-length-" + Hex(length), main, 0, 0});
    // A bare editor header is stepped over, and the object that follows is read as the main chunk's
    // next child.
    Bytes child = good;
    SetLength(child, editor, length);
    cases.push_back({"editor-length-" + Hex(length), child, length == 6 ? 4 : 0, length == 6 ? 2 : 0});
    Bytes list = good;
    SetLength(list, vertexList, length);
    cases.push_back({"vertex-list-length-" + Hex(length), list, 0, 0});
  }
  // A length past the data is cut to the data.
  Bytes longMain = good;
  SetLength(longMain, 0, 0x7FFFFFFF);
  cases.push_back({"main-length-7fffffff", longMain, 4, 2});
  // A vertex list reaching past its parent is cut at the parent's end; the face list after it then
  // lies inside it, where it is still found and read.
  Bytes longList = good;
  SetLength(longList, vertexList, 0x7FFFFFFF);
  cases.push_back({"vertex-list-past-parent", longList, 4, 2});
  {
    // A triangle mesh reaching past its object: the object's sibling after it is still read, and last.
    Bytes a = Named("a", {SquareMesh()});
    SetLength(a, Find(a, 0x4100), 60000);
    const Bytes b = Named("b", {Chunk(0x4100, {}, {VertexList({{0, 0, 0}, {2, 0, 0}, {0, 0, 2}}), FaceList({{2, 1, 0}})})});
    cases.push_back({"mesh-past-parent", InEditor({a, b}), 3, 1});
  }
  {
    // The file ends inside the last face record, or inside the fourth vertex.
    Bytes cut = good;
    cut.resize(faceList + 8 + 8 + 3);
    cases.push_back({"cut-in-faces", cut, 4, 1});
    cut.resize(vertexList + 8 + 12 * 3 + 5);
    cases.push_back({"cut-in-vertices", cut, 3, 0});
  }
  cases.push_back({"main-without-editor", Chunk(0x4D4D, {}, {Version(), Chunk(0x1111, {1, 2, 3, 4}), Chunk(0x2222, {})}), 0, 0});
  // The keyframer chunk stops the main chunk's scan too; an editor after it is reached as a child.
  cases.push_back({"keyframer-first", Chunk(0x4D4D, {}, {Version(), Chunk(0xB000, {0, 0}), Chunk(0x3D3D, {}, {Named("o", {SquareMesh()})})}), 4, 2});
  {
    // Thousands of chunks inside each other: the mesh at the bottom lies beyond the depth the parse
    // enters; a few levels are no trouble.
    Bytes deep = SquareMesh();
    for (int i = 0; i < 3000; ++i) deep = i % 2 ? Chunk(0x3D3D, {}, {deep}) : Named("n", {deep});
    cases.push_back({"nested-3000-deep", Chunk(0x4D4D, {}, {Version(), Chunk(0x3D3D, {}, {deep})}), 0, 0});
    Bytes shallow = SquareMesh();
    for (int i = 0; i < 20; ++i) shallow = Chunk(0x3D3D, {}, {shallow});
    cases.push_back({"nested-20-deep", Chunk(0x4D4D, {}, {Version(), shallow}), 4, 2});
  }
  cases.push_back({"vertex-count-beyond-chunk", InEditor({Named("o", {Chunk(0x4100, {}, {VertexList(SquareVertices(), 65535), FaceList({{0, 1, 2}})})})}), 4, 1});
  cases.push_back({"face-count-beyond-chunk", InEditor({Named("o", {Chunk(0x4100, {}, {VertexList(SquareVertices()), FaceList({{0, 1, 2}, {1, 3, 2}}, 65535)})})}), 4, 2});
  cases.push_back({"face-index-out-of-range", InEditor({Named("o", {Chunk(0x4100, {}, {VertexList(SquareVertices()),
      FaceList({{0, 1, 4}, {0, 1, 2}, {65535, 0, 1}, {3, 4, 5}, {1, 3, 2}})})})}), 4, 2});
  cases.push_back({"faces-before-vertices", InEditor({Named("o", {Chunk(0x4100, {}, {FaceList({{0, 1, 2}}), VertexList(SquareVertices())})})}), 4, 0});
  {
    const Bytes noZero = Chunk(0x4000, {'n', 'o', 'z', 'e', 'r', 'o'});
    cases.push_back({"name-without-zero", InEditor({noZero}), 0, 0});
    cases.push_back({"name-without-zero-then-object", InEditor({noZero, Named("b", {SquareMesh()})}), 4, 2});
  }
  {
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<Xyz> wild = {{std::nanf(""), inf, -inf}, {3e9f, -3e9f, 1e38f}, {1.6e7f, 0, -1.6e7f}, {0, 0, 0}};
    cases.push_back({"wild-coordinates", InEditor({Named("o", {Chunk(0x4100, {}, {VertexList(wild), FaceList({{0, 1, 2}, {1, 2, 3}, {0, 2, 3}})})})}), 4, 3});
  }
  cases.push_back({"size-819200", FileOfSize(819200), 4, 2});
  cases.push_back({"size-819201", FileOfSize(819201), 4, 1});
  return cases;
}

// The pixels of a 256 x 256 texture after an 18-byte header, pixel i holding the word i * 7.
inline Bytes TgaFile(const Bytes& header, size_t pixelBytes) {
  Bytes file = header;
  for (size_t i = 0; i < pixelBytes; ++i) file.push_back(static_cast<uint8_t>(i % 2 ? (i / 2 * 7) >> 8 : i / 2 * 7));
  return file;
}
inline Bytes TgaHeader(uint8_t idLength, uint8_t colourMapType, uint8_t imageType, uint16_t width, uint16_t height) {
  Bytes h = {idLength, colourMapType, imageType};
  PutU16(h, 0);                  // first colour map entry
  PutU16(h, colourMapType ? 256 : 0);  // colour map length
  h.push_back(colourMapType ? 24 : 0);  // colour map entry bits
  PutU16(h, 0);                  // x origin
  PutU16(h, 0);                  // y origin
  PutU16(h, width);
  PutU16(h, height);
  h.push_back(16);               // bits per pixel
  h.push_back(0x20);             // top-left origin
  return h;
}

inline std::vector<TextureCase> MalformedTextureCases() {
  const Bytes plain = TgaHeader(0, 0, 2, 256, 256);
  const size_t full = 2 * 65536;
  std::vector<TextureCase> cases;
  cases.push_back({"well-formed", TgaFile(plain, full), 65536});
  cases.push_back({"empty", {}, 0});
  cases.push_back({"header-only", plain, 0});
  cases.push_back({"header-short", Bytes(plain.begin(), plain.begin() + 17), 0});
  cases.push_back({"one-byte-short", TgaFile(plain, full - 1), 65535});
  cases.push_back({"one-byte-over", TgaFile(plain, full + 1), 65536});
  // An ID field and a colour map are not stepped over: the pixels still start at byte 18.
  cases.push_back({"id-and-colour-map", TgaFile(TgaHeader(40, 1, 1, 256, 256), full), 65536});
  // The header's size is never read: tiny, huge and zero sizes give the same texture.
  cases.push_back({"header-size-1x1", TgaFile(TgaHeader(0, 0, 2, 1, 1), full), 65536});
  cases.push_back({"header-size-65535", TgaFile(TgaHeader(0, 0, 2, 65535, 65535), 1000), 500});
  cases.push_back({"header-size-0", TgaFile(TgaHeader(0, 0, 2, 0, 0), 64), 32});
  cases.push_back({"run-length-type", TgaFile(TgaHeader(0, 0, 10, 256, 256), 300), 150});
  return cases;
}

}  // namespace e3dtest
