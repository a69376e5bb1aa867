// Golden per-frame hashes for whole test runs: one 64-bit FNV-1a hash of the exact RGB565 screen (or
// a band of its rows) per line, kept under tests/golden/. A missing or different file fails; the
// files are rewritten only when QUORVANE_UPDATE_GOLDEN=1.
#pragma once
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/frame_hash.h"
#include "handheld/device.h"

// The frame a seam callback is handed, in screen order: converted on the spot, as a front end would.
inline handheld::Screen ScreenOf(const handheld::FrameView& frame) {
  handheld::RawFrame raw;
  raw.CopyFrom(frame);
  return handheld::ToScreen(raw);
}

// The frame hash that --frame-hashes reports, over rows firstRow..lastRow.
inline uint64_t HashRows(const handheld::Screen& screen, int firstRow = 0, int lastRow = handheld::kScreenHeight - 1) {
  const size_t first = static_cast<size_t>(firstRow) * handheld::kScreenWidth;
  return frontend::PixelHash(screen.data() + first, static_cast<size_t>(lastRow + 1 - firstRow) * handheld::kScreenWidth);
}

inline void ExpectGoldenHashes(const std::string& name, const std::vector<uint64_t>& hashes) {
  const std::string path = std::string(QUORVANE_GOLDEN_DIR) + "/" + name + ".txt";
  const char* update = std::getenv("QUORVANE_UPDATE_GOLDEN");
  if (update != nullptr && std::strcmp(update, "1") == 0) {
    std::ofstream out(path, std::ios::trunc);
    for (uint64_t h : hashes) {
      char line[24];
      std::snprintf(line, sizeof line, "%016" PRIx64 "\n", h);
      out << line;
    }
    ASSERT_TRUE(out.good()) << "cannot write " << path;
    return;
  }
  std::ifstream in(path);
  ASSERT_TRUE(in.good()) << "missing golden file " << path << " (QUORVANE_UPDATE_GOLDEN=1 writes it)";
  std::vector<uint64_t> golden;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) golden.push_back(std::strtoull(line.c_str(), nullptr, 16));
  ASSERT_EQ(golden.size(), hashes.size()) << path;
  for (size_t i = 0; i < hashes.size(); ++i) ASSERT_EQ(golden[i], hashes[i]) << path << ": frame " << i + 1 << " differs";
}
