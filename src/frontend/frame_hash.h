// The hash of one frame that `quorvane bench --frame-hashes` and the web page's `hashes=1` report, so
// that any two builds can be compared frame by frame: 64-bit FNV-1a over the screen in screen order
// (pixel (x, y) at y * 240 + x), each pixel as its two bytes of little-endian RGB565, which are
// exactly the 153,600 bytes of a raw frame dump. Written as 16 lower-case hex digits.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "handheld/device.h"

namespace frontend {

uint64_t FrameHash(const handheld::Screen& screen);
// The same hash over any run of pixels (the tests' goldens also hash bands of rows).
uint64_t PixelHash(const uint16_t* pixels, size_t count);
std::string FrameHashText(uint64_t hash);

}  // namespace frontend
