// libFuzzer target: any bytes as the contents of a mesh file. The parse sees exactly the bytes given
// (libFuzzer hands them over in a block of their own size, so AddressSanitizer catches any read past
// them); the mesh is then checked, mapped over a fixed in-memory texture and drawn once.
#include <cstddef>
#include <cstdint>

#include "common.h"
#include "engine3d/loader_3ds.h"

namespace {

Texture* FixedTexture() {
  static uint16_t texels[kTextureAddressed];
  static Texture texture{kTextureSide, kTextureSide, nullptr};
  if (texture.texels == nullptr) {
    for (int32_t i = 0; i < kTextureAddressed; ++i) texels[i] = ConvertTexel(static_cast<uint16_t>(i * 2654435761u >> 16));
    texture.texels = texels;
  }
  return &texture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Mesh mesh;
  InitMesh(&mesh);
  ParseMeshBytes(&mesh, data, size);
  fuzzcheck::CheckMesh(mesh);
  MapTextureCoordinates(&mesh, FixedTexture());
  fuzzcheck::CheckMapping(mesh);
  fuzzcheck::DrawOnce(&mesh);
  FreeMesh(&mesh);
  return 0;
}
