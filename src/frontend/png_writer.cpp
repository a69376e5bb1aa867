// Screens as files: the raw encoder and the writers. The PNG encoder is png_encode.cpp (libpng).
#include "frontend/png_writer.h"

#include <cstdio>

#include "frontend/atomic_file.h"
#include "frontend/echo.h"

namespace frontend {

// The buffer is full size and zeroed from the start, so a short screen leaves black pixels at the
// end and a long one is cut.
std::string EncodeRawFrame(const handheld::Screen& screen) {
  std::string out(kRawFrameBytes, '\0');
  for (size_t i = 0; i < screen.size() && i < static_cast<size_t>(handheld::kScreenPixels); ++i) {
    // The low byte goes first whatever the host's byte order: 0xF800 is stored as 00 F8.
    out[i * 2] = static_cast<char>(screen[i] & 0xFF);
    out[i * 2 + 1] = static_cast<char>(screen[i] >> 8);
  }
  return out;
}

bool WritePng(const std::string& path, const handheld::Screen& screen, std::string* error, bool durable) {
  std::string bytes = EncodePng(screen);
  if (bytes.empty()) {
    if (error) *error = "cannot write " + EchoText(path, kEchoPathChars) + ": the PNG encoder failed";
    return false;
  }
  return WriteFileAtomic(path, bytes, error, durable);
}

std::string WriteNumberedPng(const std::string& dir, const handheld::Screen& screen, std::string* error, int* next) {
  std::string bytes = EncodePng(screen);
  if (bytes.empty()) {
    if (error) *error = "cannot write a screenshot: the PNG encoder failed";
    return "";
  }
  // Four digits is a minimum width, not a limit: 7 gives quorvane-0007.png and 12345 gives
  // quorvane-12345.png.
  auto nameFor = [](int number) {
    char name[32];
    std::snprintf(name, sizeof name, "quorvane-%04d.png", number);
    return std::string(name);
  };
  int written = 0;
  std::string path = WriteFileUnderFreeName(dir, nameFor, next ? *next : 1, 999999, bytes, error, &written);
  // The counter moves only on success, so a failed shot tries the same number again. If *next was
  // 5 and 5 and 6 were taken, written is 7 and the next search starts at 8.
  if (next && !path.empty()) *next = written + 1;
  return path;
}

bool WriteRawFrame(const std::string& path, const handheld::Screen& screen, std::string* error, bool durable) {
  return WriteFileAtomic(path, EncodeRawFrame(screen), error, durable);
}

}  // namespace frontend
