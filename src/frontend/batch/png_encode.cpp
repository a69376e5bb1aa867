// The PNG encoder for screens: libpng does the compression, writing into memory so that the file
// itself goes through the whole-or-nothing writer (png_writer.cpp). The web build has no libpng (it
// has no offline WebAssembly build) and leaves this file out: the page saves PNGs through its canvas.
#include <png.h>

#include <csetjmp>
#include <vector>

#include "frontend/png_writer.h"

namespace frontend {
namespace {

void AppendToString(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

// Kept free of C++ objects with destructors between setjmp and the end, so a longjmp out of
// libpng skips nothing that needs cleaning up.
bool EncodeRows(std::string* out, png_bytep* rows) {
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
  png_set_write_fn(png, out, AppendToString, NoFlush);
  png_set_IHDR(png, info, handheld::kScreenWidth, handheld::kScreenHeight, 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string EncodePng(const handheld::Screen& screen) {
  if (screen.size() != static_cast<size_t>(handheld::kScreenPixels)) return {};
  std::vector<unsigned char> pixels(static_cast<size_t>(handheld::kScreenPixels) * 3);
  for (size_t i = 0; i < screen.size(); ++i) {
    Rgb8 c = WidenRgb565(screen[i]);
    pixels[i * 3] = c.r;
    pixels[i * 3 + 1] = c.g;
    pixels[i * 3 + 2] = c.b;
  }
  std::vector<png_bytep> rows(handheld::kScreenHeight);
  for (int y = 0; y < handheld::kScreenHeight; ++y) rows[y] = pixels.data() + y * handheld::kScreenWidth * 3;
  std::string out;
  if (!EncodeRows(&out, rows.data())) return {};
  return out;
}

}  // namespace frontend
