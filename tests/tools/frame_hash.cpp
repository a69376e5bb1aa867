// frame_hash FILE...: prints the 64-bit FNV-1a hash of each file, one per line, as 16 hex digits —
// the per-frame hash of the golden frame lists, for the end-to-end scripts.
#include <cinttypes>
#include <cstdio>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::FILE* file = std::fopen(argv[i], "rb");
    if (file == nullptr) {
      std::fprintf(stderr, "frame_hash: cannot open %s\n", argv[i]);
      return 1;
    }
    uint64_t hash = 14695981039346656037ull;
    unsigned char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
      for (size_t k = 0; k < got; ++k) hash = (hash ^ buffer[k]) * 1099511628211ull;
    }
    std::fclose(file);
    std::printf("%016" PRIx64 "\n", hash);
  }
  return 0;
}
