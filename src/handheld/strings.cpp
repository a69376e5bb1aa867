// String resources: LoadString copies one into the caller's 16-bit buffer.
#include "platform/resources.h"

// Copies at most bufferMax - 1 characters and always terminates; returns the characters copied
// (0 when the string does not exist or the buffer has no room).
int LoadString(HINSTANCE instance, UINT id, WCHAR* buffer, int bufferMax) {
  if (buffer == nullptr || bufferMax <= 0) return 0;
  buffer[0] = 0;
  const StringResource* found = FindStringResource(instance, id);
  if (found == nullptr || found->text == nullptr) return 0;
  int n = 0;
  while (n < bufferMax - 1 && found->text[n] != 0) {
    buffer[n] = found->text[n];
    ++n;
  }
  buffer[n] = 0;
  return n;
}
