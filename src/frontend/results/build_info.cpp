// What this build is: the strings CMake writes into quorvane_build_info.h on every build
// (cmake/write_build_info.cmake), and the sanitizers and optimisation this file was compiled with,
// which are the whole program's (every preset sets them for every file).
#include <string>
#include <vector>

#include "frontend/results/host_context.h"
#include "quorvane_build_info.h"

#if defined(__EMSCRIPTEN__) && __has_include(<emscripten/version.h>)
#include <emscripten/version.h>  // newer emscripten keeps its version there
#endif

namespace results {
namespace {

void AddOnce(std::vector<std::string>* names, const std::string& name) {
  for (const std::string& known : *names) {
    if (known == name) return;
  }
  names->push_back(name);
}

// The compiler's own signs first (GCC's __SANITIZE_*__, Clang's __has_feature); GCC gives none for
// the undefined-behaviour sanitizer, so the -fsanitize= options among the flags add the rest.
std::vector<std::string> Sanitizers(const std::string& flags) {
  std::vector<std::string> names;
#if defined(__SANITIZE_ADDRESS__)
  AddOnce(&names, "address");
#endif
#if defined(__SANITIZE_THREAD__)
  AddOnce(&names, "thread");
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  AddOnce(&names, "address");
#endif
#if __has_feature(thread_sanitizer)
  AddOnce(&names, "thread");
#endif
#if __has_feature(memory_sanitizer)
  AddOnce(&names, "memory");
#endif
#endif
  const std::string option = "-fsanitize=";
  for (size_t at = flags.find(option); at != std::string::npos; at = flags.find(option, at + 1)) {
    const size_t start = at + option.size();
    const std::string list = flags.substr(start, flags.find(' ', start) - start);
    size_t from = 0;
    while (from <= list.size()) {
      const size_t comma = std::min(list.find(',', from), list.size());
      const std::string name = list.substr(from, comma - from);
      if (!name.empty() && name.rfind("fuzzer", 0) != 0) AddOnce(&names, name);
      from = comma + 1;
    }
  }
  return names;
}

}  // namespace

BuildInfo ThisBuild() {
  BuildInfo build;
  build.version = QUORVANE_BUILD_VERSION;
  build.commit = QUORVANE_BUILD_COMMIT;
  build.describe = QUORVANE_BUILD_DESCRIBE;
  build.buildType = QUORVANE_BUILD_BUILD_TYPE[0] != '\0' ? QUORVANE_BUILD_BUILD_TYPE : kUnknown;
  build.compiler = QUORVANE_BUILD_COMPILER;
#if defined(__EMSCRIPTEN_major__)
  // CMake sees emscripten's Clang; the version that matters is emscripten's own.
  build.compiler = "emscripten " + std::to_string(__EMSCRIPTEN_major__) + "." + std::to_string(__EMSCRIPTEN_minor__) +
                   "." + std::to_string(__EMSCRIPTEN_tiny__) + " (" + build.compiler + ")";
#endif
  build.flags = QUORVANE_BUILD_FLAGS;
  build.sanitizers = Sanitizers(build.flags);
#if defined(__OPTIMIZE__)
  build.optimised = true;
#else
  build.optimised = false;
#endif
  return build;
}

}  // namespace results
