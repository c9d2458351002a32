// Steps on 128-bit unsigned integers in two 64-bit words, for the
// significands of the soft extended type.
#pragma once

#include <cstdint>

#include "arith/soft_inline.h"

namespace orbeline::soft_detail {

// The 128-bit product of a and b from 32-bit halves, for machines without
// a wide multiply (WebAssembly): four products, or two where one of them
// has its low half zero (a float's significand, a small integer's).
ORBELINE_SOFT_INLINE void MultiplyWideInHalves(uint64_t a, uint64_t b, uint64_t& high, uint64_t& low) {
  const uint64_t a0 = uint32_t(a), a1 = a >> 32, b0 = uint32_t(b), b1 = b >> 32;
  if (a0 == 0 || b0 == 0) {  // a * b = (w * n) * 2^32 for that one's high half n
    const uint64_t w = a0 ? a : b, n = a0 ? b1 : a1;
    const uint64_t p0 = uint32_t(w) * n, p1 = (w >> 32) * n;
    high = p1 + (p0 >> 32);
    low = p0 << 32;
    return;
  }
  const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const uint64_t middle = (p00 >> 32) + uint32_t(p01) + uint32_t(p10);
  low = (middle << 32) | uint32_t(p00);
  high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

// The 128-bit product of a and b.
ORBELINE_SOFT_INLINE void MultiplyWide(uint64_t a, uint64_t b, uint64_t& high, uint64_t& low) {
#if defined(__SIZEOF_INT128__) && !defined(__wasm__)
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  high = uint64_t(p >> 64);
  low = uint64_t(p);
#else
  MultiplyWideInHalves(a, b, high, low);
#endif
}

// (u1 * 2^64 + u0) / v for a v with its top bit set and u1 < v: the
// quotient, and the remainder in r (long division in 32-bit digits).
inline uint64_t DivideWide(uint64_t u1, uint64_t u0, uint64_t v, uint64_t& r) {
  constexpr uint64_t base = 1ull << 32;
  const uint64_t vn1 = v >> 32, vn0 = uint32_t(v);
  const uint64_t un1 = u0 >> 32, un0 = uint32_t(u0);
  uint64_t q1 = u1 / vn1, rhat = u1 - q1 * vn1;
  while (q1 >= base || q1 * vn0 > (rhat << 32) + un1) {
    --q1;
    rhat += vn1;
    if (rhat >= base) break;
  }
  const uint64_t un21 = (u1 << 32) + un1 - q1 * v;
  uint64_t q0 = un21 / vn1;
  rhat = un21 - q0 * vn1;
  while (q0 >= base || q0 * vn0 > (rhat << 32) + un0) {
    --q0;
    rhat += vn1;
    if (rhat >= base) break;
  }
  r = (un21 << 32) + un0 - q0 * v;
  return (q1 << 32) + q0;
}

}  // namespace orbeline::soft_detail
