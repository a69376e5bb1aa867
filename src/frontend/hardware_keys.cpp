// Look-ups in the hardware keys' names (see hardware_keys.h).
#include "frontend/hardware_keys.h"

namespace frontend {

// Checked while compiling: rows in the wrong order stop the build, which the header's count of
// rows would not notice.
static_assert([] {
  for (int i = 0; i < handheld::kHardwareKeys; ++i)
    if (static_cast<int>(kHardwareKeyNames[i].key) != i) return false;
  return true;
}(), "kHardwareKeyNames follows handheld::Key's order");

const HardwareKeyName* FindHardwareKey(std::string_view word) {
  // The match is exact, so "Start" finds nothing. The pointer returned is into the constant table
  // and stays valid.
  for (const HardwareKeyName& name : kHardwareKeyNames)
    if (word == name.word) return &name;
  return nullptr;
}

std::string HardwareKeyWords(std::string_view separator) {
  std::string words;
  for (const HardwareKeyName& name : kHardwareKeyNames) words += (words.empty() ? "" : std::string(separator)) + name.word;
  return words;
}

}  // namespace frontend
