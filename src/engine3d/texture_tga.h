// The model's one texture, read from an uncompressed 16-bit TGA file, and the planar mapping that
// gives every face corner its texture coordinates.
//
// Texels are 16-bit values in the display's 5-6-5 layout with each field's top bit clear (bits 4, 9,
// 10 and 15 always 0), so adding the renderer's shade never carries between fields. The file's header
// is not read: pixels start at byte 18, row after row in file order. The rasterizer addresses the
// texels as 256 x 256 whatever width and height say, so the texel array always holds at least 65,536
// entries. Texels the file does not supply (missing, short or unreadable file) are 0.
// u and v are Fixed texel positions from 0 to 256.0: the texture covers the model's x-z extent once.
// Running out of memory is never a texture with fewer texels: the load says OutOfMemory and keeps none.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine3d/load_memory.h"

struct Mesh;

struct Texture {
  int32_t width;
  int32_t height;
  uint16_t* texels;  // row after row; null until the first load or when memory ran out
};

constexpr int32_t kTextureSide = 256;
constexpr int32_t kTextureAddressed = kTextureSide * kTextureSide;

// The bit moves from a TGA pixel (attribute, 5-5-5 red, green, blue) to a texel.
uint16_t ConvertTexel(uint16_t source);

// Sets the size, replaces the texel array (zero-filled) and fills it from the device file at path.
// A size that is not positive, or above 4096 x 4096, leaves no texels (Loaded: there is nothing to
// load). A file that cannot be opened leaves the zero texels (NotOpened); out of memory, no texels.
LoadStatus LoadTexture(Texture* texture, const char16_t* path, int32_t width, int32_t height);
// The same, from the bytes of a TGA file in memory (tools, tests, fuzzing).
LoadStatus LoadTextureFromBytes(Texture* texture, const uint8_t* bytes, size_t size, int32_t width, int32_t height);

// Makes the mesh's Texture from the installed cow skin and maps every corner (the last step of loading).
// OutOfMemory when the Texture or its texels could not be allocated (the mesh then has no texture);
// a skin that cannot be opened is no failure here (its texels stay 0, and the device file is noted).
LoadStatus MapTexture(Mesh* mesh);
// The mapping alone: every face gets `texture`, every corner u and v from its vertex's x and z over the
// bounding box of the mesh's vertices. An axis without extent gives 0 on that axis.
void MapTextureCoordinates(Mesh* mesh, Texture* texture);
