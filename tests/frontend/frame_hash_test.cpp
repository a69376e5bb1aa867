// The frame hash that builds are compared by: 64-bit FNV-1a over the raw frame-dump bytes (screen
// order, little-endian RGB565), written as 16 lower-case hex digits.
#include <gtest/gtest.h>

#include "frontend/frame_hash.h"
#include "frontend/png_writer.h"

namespace {

uint64_t Fnv1a(const std::string& bytes) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const unsigned char byte : bytes) hash = (hash ^ byte) * 0x100000001b3ull;
  return hash;
}

TEST(FrameHash, IsFnv1aOfTheRawDumpBytes) {
  handheld::Screen screen(handheld::kScreenPixels, 0);
  for (size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
  screen[0] = 0x1234;  // low byte first: 0x34, then 0x12
  EXPECT_EQ(frontend::FrameHash(screen), Fnv1a(frontend::EncodeRawFrame(screen)));
  handheld::Screen swapped = screen;
  swapped[0] = 0x3412;
  EXPECT_NE(frontend::FrameHash(swapped), frontend::FrameHash(screen));
}

TEST(FrameHash, IsWrittenAsSixteenLowerCaseHexDigits) {
  EXPECT_EQ(frontend::FrameHashText(0), "0000000000000000");
  EXPECT_EQ(frontend::FrameHashText(0xCBF29CE484222325ull), "cbf29ce484222325");
  EXPECT_EQ(frontend::FrameHashText(~0ull), "ffffffffffffffff");
}

}  // namespace
