// One frame's FNV-1a hash (see frame_hash.h).
#include "frontend/frame_hash.h"

#include <cinttypes>
#include <cstdio>

namespace frontend {

uint64_t PixelHash(const uint16_t* pixels, size_t count) {
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = 0; i < count; ++i) {
    // The low byte goes in first whatever the machine's byte order: 0x1234 feeds 0x34, then 0x12.
    // With count 0 the start value is returned.
    hash = (hash ^ (pixels[i] & 0xFFu)) * 1099511628211ull;
    hash = (hash ^ (pixels[i] >> 8)) * 1099511628211ull;
  }
  return hash;
}

uint64_t FrameHash(const handheld::Screen& screen) { return PixelHash(screen.data(), screen.size()); }

std::string FrameHashText(uint64_t hash) {
  char text[24];
  // Leading zeros are kept, so equal hashes are equal texts of 16 digits.
  std::snprintf(text, sizeof text, "%016" PRIx64, hash);
  return text;
}

}  // namespace frontend
