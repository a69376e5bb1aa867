// 32-bit two's-complement arithmetic that wraps, as the handheld's ARM core does it.
//
// Every sum, product and shift of the benchmark that may leave the 32-bit range goes through these
// helpers: they compute in uint32_t, where wrapping is defined, and convert back. Signed overflow never
// happens in our code, so the undefined-behaviour sanitizer stays meaningful. Right shifts of signed
// values are arithmetic (C++20 defines them so); ShrArith/ShrLogical only add the "count of 32 or more"
// rule that the hardware-independent code needs.
#pragma once
#include <cstdint>

inline int32_t WrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t WrapSub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int32_t WrapMul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
inline int32_t WrapNeg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }

// Left shift by a count of 0..31 in 32 bits; bits shifted past the top are lost.
inline int32_t WrapShl(int32_t a, uint32_t count) { return static_cast<int32_t>(static_cast<uint32_t>(a) << (count & 31u)); }

// Arithmetic right shift; a count of 32 or more gives 0 or -1 by the sign.
inline int32_t ShrArith(int32_t a, uint32_t count) { return count >= 32u ? (a < 0 ? -1 : 0) : (a >> count); }
// Logical right shift of the value's 32 bits; a count of 32 or more gives 0.
inline uint32_t ShrLogical(uint32_t a, uint32_t count) { return count >= 32u ? 0u : (a >> count); }
// Left shift where a count of 32 or more gives 0.
inline uint32_t ShlOrZero(uint32_t a, uint32_t count) { return count >= 32u ? 0u : (a << count); }

// Signed division truncating toward zero. INT32_MIN / -1 wraps to INT32_MIN; a zero divisor gives 0,
// so that a value still comes out where the caller has no better answer.
inline int32_t WrapDiv(int32_t a, int32_t b) {
  if (b == 0) return 0;
  if (b == -1) return WrapNeg(a);
  return a / b;
}
// Remainder of truncating division (sign of the dividend); the same guards as WrapDiv.
inline int32_t WrapRem(int32_t a, int32_t b) {
  if (b == 0 || b == -1) return 0;
  return a % b;
}
