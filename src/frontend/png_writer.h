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

// One RGB565 pixel widened to 8 bits per channel.
struct Rgb8 { unsigned char r, g, b; };
Rgb8 WidenRgb565(uint16_t pixel);

}  // namespace frontend
