// libFuzzer target: any bytes as the contents of a texture file. They are loaded at the installed size
// (256 x 256), then once more at the size the file's own header claims (the engine never asks for
// that, but the loader accepts any size and must refuse the unusable ones); the texture is put on a
// small fixed mesh, which is mapped and drawn once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common.h"
#include "engine3d/loader_3ds.h"

namespace {

// A square pyramid, as a mesh file, parsed once.
Mesh* FixedMesh() {
  static Mesh mesh;
  static bool made = false;
  if (made) return &mesh;
  made = true;
  static const uint8_t file[] = {
      0x4D, 0x4D, 0x96, 0, 0, 0,                // main, 150 bytes
      0x3D, 0x3D, 0x90, 0, 0, 0,                // editor, 144
      0x00, 0x40, 0x8A, 0, 0, 0, 'p', 0,        // object "p", 138
      0x00, 0x41, 0x82, 0, 0, 0,                // triangle mesh, 130
      0x10, 0x41, 0x44, 0, 0, 0, 5, 0,          // vertex list, 68 bytes, 5 vertices
      0, 0, 0x20, 0xC1, 0, 0, 0, 0, 0, 0, 0x20, 0xC1,    // (-10, 0, -10)
      0, 0, 0x20, 0x41, 0, 0, 0, 0, 0, 0, 0x20, 0xC1,    // (10, 0, -10)
      0, 0, 0x20, 0x41, 0, 0, 0, 0, 0, 0, 0x20, 0x41,    // (10, 0, 10)
      0, 0, 0x20, 0xC1, 0, 0, 0, 0, 0, 0, 0x20, 0x41,    // (-10, 0, 10)
      0, 0, 0, 0, 0, 0, 0x20, 0x41, 0, 0, 0, 0,          // (0, 10, 0)
      0x20, 0x41, 0x38, 0, 0, 0, 6, 0,          // face list, 56 bytes, 6 faces
      0, 0, 1, 0, 4, 0, 0, 0,  1, 0, 2, 0, 4, 0, 0, 0,  2, 0, 3, 0, 4, 0, 0, 0,
      3, 0, 0, 0, 4, 0, 0, 0,  0, 0, 2, 0, 1, 0, 0, 0,  0, 0, 3, 0, 2, 0, 0, 0,
  };
  InitMesh(&mesh);
  ParseMeshBytes(&mesh, file, sizeof file);
  fuzzcheck::Require(mesh.vertexCount == 5 && mesh.faceCount == 6);
  return &mesh;
}

int32_t HeaderField(const uint8_t* data, size_t size, size_t at) {
  return at + 2 <= size ? data[at] | (data[at + 1] << 8) : 0;
}

void LoadAndDraw(const uint8_t* data, size_t size, int32_t width, int32_t height) {
  Texture texture{0, 0, nullptr};
  LoadTextureFromBytes(&texture, data, size, width, height);
  fuzzcheck::Require(texture.width == width && texture.height == height);
  if (texture.texels != nullptr) {
    // The rasterizer reads any of the 65,536 texels it addresses: all must be there and defined.
    uint32_t sum = 0;
    for (int32_t i = 0; i < kTextureAddressed; ++i) sum += texture.texels[i] & 0x8610;
    fuzzcheck::Require(sum == 0);
  }
  Mesh* mesh = FixedMesh();
  MapTextureCoordinates(mesh, &texture);
  fuzzcheck::CheckMapping(*mesh);
  fuzzcheck::DrawOnce(mesh);
  std::free(texture.texels);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LoadAndDraw(data, size, kTextureSide, kTextureSide);
  LoadAndDraw(data, size, HeaderField(data, size, 12), HeaderField(data, size, 14));
  return 0;
}
