// PNG and raw encoders for screens; libpng does the compression, writing into memory so that the
// file itself goes through the whole-or-nothing writer.
#include "frontend/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "frontend/atomic_file.h"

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

std::string EncodeRawFrame(const handheld::Screen& screen) {
  std::string out(kRawFrameBytes, '\0');
  for (size_t i = 0; i < screen.size() && i < static_cast<size_t>(handheld::kScreenPixels); ++i) {
    out[i * 2] = static_cast<char>(screen[i] & 0xFF);
    out[i * 2 + 1] = static_cast<char>(screen[i] >> 8);
  }
  return out;
}

bool WritePng(const std::string& path, const handheld::Screen& screen, std::string* error, bool durable) {
  std::string bytes = EncodePng(screen);
  if (bytes.empty()) {
    if (error) *error = "cannot write " + path + ": the PNG encoder failed";
    return false;
  }
  return WriteFileAtomic(path, bytes, error, durable);
}

std::string WriteNumberedPng(const std::string& dir, const handheld::Screen& screen, std::string* error) {
  std::string bytes = EncodePng(screen);
  if (bytes.empty()) {
    if (error) *error = "cannot write a screenshot: the PNG encoder failed";
    return "";
  }
  auto nameFor = [](int number) {
    char name[32];
    std::snprintf(name, sizeof name, "quorvane-%04d.png", number);
    return std::string(name);
  };
  return WriteFileUnderFreeName(dir, nameFor, 999999, bytes, error);
}

bool WriteRawFrame(const std::string& path, const handheld::Screen& screen, std::string* error, bool durable) {
  return WriteFileAtomic(path, EncodeRawFrame(screen), error, durable);
}

}  // namespace frontend
