// fuzz_seeds DIR [--max-bytes N]: writes every hand-made malformed case of the loader and font tests as
// a seed, DIR/3ds/<case>.3ds, DIR/tga/<case>.tga and DIR/font/<case>.qbf, skipping files above N bytes when N is given. The
// committed corpus holds the small ones; CI writes them all into its scratch corpus.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine3d/malformed_cases.h"  // from tests/, where the loader tests use it
#include "handheld/font_cases.h"       // from tests/, where the font tests use it

namespace {

bool Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--max-bytes")) {
    std::fprintf(stderr, "usage: fuzz_seeds DIR [--max-bytes N]\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const size_t maxBytes = argc == 4 ? std::strtoul(argv[3], nullptr, 10) : SIZE_MAX;
  std::error_code error;
  std::filesystem::create_directories(dir / "3ds", error);
  std::filesystem::create_directories(dir / "tga", error);
  std::filesystem::create_directories(dir / "font", error);
  int written = 0;
  bool ok = true;
  for (const e3dtest::MeshCase& k : e3dtest::MalformedMeshCases()) {
    if (k.file.size() > maxBytes) continue;
    ok = Write(dir / "3ds" / (k.name + ".3ds"), k.file) && ok;
    ++written;
  }
  for (const e3dtest::TextureCase& k : e3dtest::MalformedTextureCases()) {
    if (k.file.size() > maxBytes) continue;
    ok = Write(dir / "tga" / (k.name + ".tga"), k.file) && ok;
    ++written;
  }
  ok = Write(dir / "font" / "well-formed.qbf", handheld::SerializeFont(fonttest::SmallFont())) && ok;
  ++written;
  for (const fonttest::FontCase& k : fonttest::MalformedFontCases()) {
    if (k.file.size() > maxBytes) continue;
    ok = Write(dir / "font" / (k.name + ".qbf"), k.file) && ok;
    ++written;
  }
  std::printf("fuzz_seeds: %d seeds in %s\n", written, dir.c_str());
  return ok ? 0 : 1;
}
