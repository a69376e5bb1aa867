// Screens as files: a 240 x 320 RGB565 screen (pixel (x, y) at y * 240 + x) encoded as an 8-bit
// RGB PNG, or as the raw frame-dump format (the same pixels, little-endian 16-bit, 153,600 bytes).
// 565 is widened to 888 by repeating each channel's top bits, so white stays 255 and black 0.
#pragma once
#include <string>

#include "handheld/device.h"

namespace frontend {

constexpr size_t kRawFrameBytes = handheld::kScreenPixels * 2;

// The PNG file's bytes; empty if the encoder failed (a screen of the wrong size included).
std::string EncodePng(const handheld::Screen& screen);
// The raw frame-dump bytes (kRawFrameBytes long).
std::string EncodeRawFrame(const handheld::Screen& screen);

// Both formats written whole or not at all (atomic_file.h); false with one line in *error.
bool WritePng(const std::string& path, const handheld::Screen& screen, std::string* error, bool durable = true);
bool WriteRawFrame(const std::string& path, const handheld::Screen& screen, std::string* error, bool durable = true);
// A screenshot under the first free name "quorvane-NNNN.png" (0001 to 999999) in `dir` ("" is the
// current folder), never replacing a file. The name is taken only once the PNG is wholly written, so a
// failed write (a full disk) leaves nothing behind. Returns the path, or "" with one line in *error.
// With `next`, the search starts at *next rather than at 1, and a success sets *next to the number after
// the one written: a series of shots costs one look per shot, not one per file already in the folder.
std::string WriteNumberedPng(const std::string& dir, const handheld::Screen& screen, std::string* error,
                             int* next = nullptr);

// One RGB565 pixel widened to 8 bits per channel by repeating each channel's top bits (0x1F -> 0xFF).
// The one widening every picture the front ends make goes through: PNG files and the window alike.
struct Rgb8 { unsigned char r, g, b; };
constexpr Rgb8 WidenRgb565(uint16_t pixel) {
  const unsigned r = pixel >> 11, g = (pixel >> 5) & 0x3Fu, b = pixel & 0x1Fu;
  return Rgb8{static_cast<unsigned char>((r << 3) | (r >> 2)), static_cast<unsigned char>((g << 2) | (g >> 4)),
              static_cast<unsigned char>((b << 3) | (b >> 2))};
}

}  // namespace frontend
