// One frame's FNV-1a hash (see frame_hash.h).
#include "frontend/frame_hash.h"

#include <cinttypes>
#include <cstdio>

namespace frontend {

uint64_t FrameHash(const handheld::Screen& screen) {
  uint64_t hash = 14695981039346656037ull;
  for (const uint16_t pixel : screen) {
    hash = (hash ^ (pixel & 0xFFu)) * 1099511628211ull;
    hash = (hash ^ (pixel >> 8)) * 1099511628211ull;
  }
  return hash;
}

std::string FrameHashText(uint64_t hash) {
  char text[24];
  std::snprintf(text, sizeof text, "%016" PRIx64, hash);
  return text;
}

}  // namespace frontend
