// TGA texture loading and the planar texture mapping of the model.
#include "engine3d/texture_tga.h"

#include <cstdlib>
#include <cstring>

#include "engine3d/device_file.h"
#include "engine3d/mesh.h"

namespace {

constexpr size_t kHeaderBytes = 18;
constexpr int32_t kLargestSide = 4096;
const char16_t kTexturePath[] = u"\\Program Files\\quorvane\\cowskin.tga";

// Sets the size and gives the record a fresh zero-filled texel array; returns width x height, or 0
// when the size is unusable or memory ran out (texels then null, *status OutOfMemory).
size_t PrepareTexels(Texture* texture, int32_t width, int32_t height, LoadStatus* status) {
  // The size is recorded even when it is refused below, so a null texel array, not a zero size,
  // marks a record without an image.
  texture->width = width;
  texture->height = height;
  // The old array goes before the size check, so a refused size cannot leave stale texels. The
  // pointer must be null or a heap block here, also on a record's first load.
  std::free(texture->texels);
  texture->texels = nullptr;
  *status = LoadStatus::Loaded;
  if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) return 0;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Never fewer than the 256 x 256 the rasterizer addresses.
  const size_t allocated = count < kTextureAddressed ? kTextureAddressed : count;
  texture->texels = static_cast<uint16_t*>(LoadAllocate(allocated * sizeof(uint16_t)));
  if (texture->texels == nullptr) *status = LoadStatus::OutOfMemory;
  // The result counts the image's pixels, not the entries allocated: 16 x 16 allocates 65,536
  // entries but returns 256, which bounds what is read and converted.
  return texture->texels == nullptr ? 0 : count;
}

LoadStatus WithoutTexels(Texture* texture) {
  std::free(texture->texels);
  texture->texels = nullptr;
  return LoadStatus::OutOfMemory;
}

// Converts the pixels the raw file holds; a trailing odd byte is not a pixel.
void ConvertPixels(Texture* texture, size_t count, const uint8_t* raw, size_t rawSize) {
  // Both sizes are unsigned, so without this test a file shorter than its header would wrap to a
  // huge pixel count.
  if (rawSize <= kHeaderBytes) return;
  size_t present = (rawSize - kHeaderBytes) / 2;
  // Bytes after the last pixel are ignored, and a short file leaves the remaining texels at zero.
  if (present > count) present = count;
  for (size_t i = 0; i < present; ++i) {
    const uint8_t* pixel = raw + kHeaderBytes + 2 * i;
    // Joining the bytes by hand reads the low byte first on any host and needs no alignment.
    texture->texels[i] = ConvertTexel(static_cast<uint16_t>(pixel[0] | (pixel[1] << 8)));
  }
}

}  // namespace

// Source bits 9..6 land in bits 8..5, bits 4..1 in bits 14..11, and bits 15..12 in bits 3..0. The
// groups never overlap, so the additions act as ORs: 0x7FFF gives 0x79E0 + 7 = 0x79E7.
uint16_t ConvertTexel(uint16_t source) {
  const uint32_t s = source;
  uint32_t t = ((s >> 5) & 0x1Eu) + ((s & 0x1Eu) << 6);
  t = (t << 4) + (s >> 12);
  return static_cast<uint16_t>(t);
}

LoadStatus LoadTextureFromBytes(Texture* texture, const uint8_t* bytes, size_t size, int32_t width, int32_t height) {
  LoadStatus status;
  const size_t count = PrepareTexels(texture, width, height, &status);
  // Null bytes return Loaded with every texel zero, because the status then comes from a
  // successful PrepareTexels.
  if (count == 0 || bytes == nullptr) return status;
  ConvertPixels(texture, count, bytes, size);
  return LoadStatus::Loaded;
}

LoadStatus LoadTexture(Texture* texture, const char16_t* path, int32_t width, int32_t height) {
  LoadStatus status;
  const size_t count = PrepareTexels(texture, width, height, &status);
  if (count == 0) return status;
  const size_t rawBytes = kHeaderBytes + 2 * count;  // at most 18 + 2 x 4096 x 4096, within 32 bits
  auto* raw = static_cast<uint8_t*>(LoadAllocate(rawBytes));
  // Dropping the zeroed texels keeps this failure distinct from a file that could not be opened,
  // which keeps them.
  if (raw == nullptr) return WithoutTexels(texture);
  uint32_t got = 0;
  const DeviceFileResult read = ReadDeviceFile(path, raw, static_cast<uint32_t>(rawBytes), &got);
  if (read == DeviceFileResult::Read) ConvertPixels(texture, count, raw, got);
  std::free(raw);
  // A read that fails after the open still counts as Loaded, with zero texels.
  return read == DeviceFileResult::OpenFailed ? LoadStatus::NotOpened : LoadStatus::Loaded;
}

void MapTextureCoordinates(Mesh* mesh, Texture* texture) {
  // The starting bounds are 1000.0 in Fixed, so the box is exact only for models that reach within
  // that distance of the origin on both axes.
  Fixed minX = 1024000, minZ = 1024000, maxX = -1024000, maxZ = -1024000;
  for (int32_t i = 0; i < mesh->vertexCount; ++i) {
    const Vertex* vertex = mesh->vertices[i];
    if (vertex->localX < minX) minX = vertex->localX;
    if (vertex->localX > maxX) maxX = vertex->localX;
    if (vertex->localZ < minZ) minZ = vertex->localZ;
    if (vertex->localZ > maxZ) maxZ = vertex->localZ;
  }
  const int32_t extentX = WrapSub(maxX, minX);
  const int32_t extentZ = WrapSub(maxZ, minZ);
  // 262144 is 256.0 in Fixed. With an extent of 2048 the scale is 128, so a vertex 512 above the
  // minimum gets u = 65536, or 64.0.
  const double scaleU = extentX == 0 ? 0.0 : 262144.0 / static_cast<double>(extentX);
  const double scaleV = extentZ == 0 ? 0.0 : 262144.0 / static_cast<double>(extentZ);
  for (int32_t j = 0; j < mesh->faceCount; ++j) {
    Face* face = mesh->faces[j];
    face->texture = texture;
    for (VertexRef* corner : face->corners) {
      const Vertex* vertex = corner->vertex;
      corner->u = TruncateToInt32(static_cast<double>(WrapSub(vertex->localX, minX)) * scaleU);
      corner->v = TruncateToInt32(static_cast<double>(WrapSub(vertex->localZ, minZ)) * scaleV);
    }
  }
}

LoadStatus MapTexture(Mesh* mesh) {
  if (mesh->texture != nullptr) {
    std::free(mesh->texture->texels);
    std::free(mesh->texture);
    mesh->texture = nullptr;
  }
  auto* texture = static_cast<Texture*>(LoadAllocate(sizeof(Texture)));
  if (texture == nullptr) return LoadStatus::OutOfMemory;
  // The mesh owns the record before the load starts, so an early return does not leak it.
  mesh->texture = texture;
  // NotOpened passes on to the mapping, so the faces still get a valid, all-zero texture.
  if (LoadTexture(texture, kTexturePath, kTextureSide, kTextureSide) == LoadStatus::OutOfMemory) {
    return LoadStatus::OutOfMemory;
  }
  MapTextureCoordinates(mesh, texture);
  return LoadStatus::Loaded;
}
