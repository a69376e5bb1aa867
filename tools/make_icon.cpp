// make_icon DIR: the program's icon for desktop menus and for the web page's home-screen icon, made
// from icon 101's pixel art (src/app/art.cpp) and nothing else. Writes DIR/hicolor/NxN/apps/quorvane.png
// for N = 32 (the art's own size), 64, 128, 192, 256 and 512 (192 and 512 are the sizes a web app's
// manifest names): each art pixel a square of N / 32 pixels (nearest neighbour, so the pixel art stays
// sharp), as a paletted PNG in the art's own 24-bit colours. The same bytes every time:
// tools.icon_is_reproducible checks the copies committed in packaging/icons/. Exit 1 when a file
// cannot be written.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/art.h"

namespace {

constexpr int kScales[] = {1, 2, 4, 6, 8, 16};

// Kept free of C++ objects with destructors between setjmp and the end, so a longjmp out of libpng
// skips nothing that needs cleaning up.
bool WritePalettedPng(std::FILE* file, int width, int height, const png_color* palette, int paletteSize,
                      png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, paletteSize);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool WriteIcon(const std::filesystem::path& path, const BitmapResource& art, int scale) {
  std::vector<png_color> palette;
  for (size_t i = 0; i < art.paletteSize; ++i) {
    const uint32_t rgb = art.palette[i];
    palette.push_back(png_color{static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8),
                                static_cast<png_byte>(rgb)});
  }
  const int width = art.width * scale, height = art.height * scale;
  std::vector<png_byte> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels[y * width + x] = art.indexes[(y / scale) * art.width + x / scale];
  }
  std::vector<png_bytep> rows;
  for (int y = 0; y < height; ++y) rows.push_back(pixels.data() + y * width);

  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = WritePalettedPng(file, width, height, palette.data(), static_cast<int>(palette.size()),
                                        rows.data());
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon DIR\n");
    return 2;
  }
  for (int scale : kScales) {
    const std::string size = std::to_string(kIcon101.width * scale) + "x" + std::to_string(kIcon101.height * scale);
    const std::filesystem::path path = std::filesystem::path(argv[1]) / "hicolor" / size / "apps" / "quorvane.png";
    if (!WriteIcon(path, kIcon101, scale)) {
      std::fprintf(stderr, "make_icon: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
