// Widening of the system's 8-bit texts for the 16-bit platform boundary.
#include "platform/towide.h"

#include <cstring>

std::unique_ptr<WCHAR[]> ToWide(const char* text) {
  if (text == nullptr) return nullptr;
  const size_t length = std::strlen(text);
  std::unique_ptr<WCHAR[]> wide(new WCHAR[length + 1]);
  for (size_t i = 0; i < length; ++i) wide[i] = static_cast<WCHAR>(static_cast<unsigned char>(text[i]));
  wide[length] = 0;
  return wide;
}
