// IntPow, in a file of its own. The squares generators (patterns.cpp) call it twice per pixel and must
// evaluate both powers by repeated multiplication. Compiled apart, its body is out of their
// compiler's sight: a call there may have any effect, so it can neither be folded into one product for
// the constant exponent 2 nor hoisted as the row's square out of the column loop, which would halve the
// work the Integer test names. This holds for GCC and clang alike (clang has no noipa attribute), as
// long as no link-time optimisation joins the files, which no preset does.
#include "bench/patterns.h"

#include "platform/wrap.h"

int32_t IntPow(int32_t base, int32_t exponent) {
  int32_t result = 1;
  for (int32_t i = 0; i < exponent; ++i) result = WrapMul(result, base);
  return result;
}
