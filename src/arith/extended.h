// The working precision of every expression: a 64-bit significand, round to
// nearest even. Operands are widened to X, results are rounded to Real, the
// single precision of every stored real, only where a named value is stored.
#pragma once

#include <cmath>
#include <limits>

// Where long double is not the x87 format (64-bit ARM, WebAssembly), a
// software type with the same bits; ORBELINE_SOFT_EXTENDED asks for it
// anywhere. The build's configure step makes the choice and says which.
#if !defined(ORBELINE_SOFT_EXTENDED) && \
    !((defined(__x86_64__) || defined(__i386__)) && __LDBL_MANT_DIG__ == 64)
#define ORBELINE_SOFT_EXTENDED 1
#endif

#if defined(ORBELINE_ARITHMETIC_HEADER)
// A build outside the program (the operation counts of the time model)
// brings both types, with Sqrt, Atan, Nearest and FloorX for X and sqrtf,
// fabsf, floorf and FloorToInt for Real.
#include ORBELINE_ARITHMETIC_HEADER
#elif defined(ORBELINE_SOFT_EXTENDED)
#include "arith/extended_soft.h"

namespace orbeline {
using Real = float;
using X = SoftExtended;  // with Sqrt, Atan, Nearest and FloorX beside it
}  // namespace orbeline
#else

namespace orbeline {

using Real = float;
using X = long double;
static_assert(std::numeric_limits<X>::digits == 64,
              "the arithmetic needs a long double with a 64-bit significand");

inline X Sqrt(X v) { return sqrtl(v); }
inline X Atan(X v) { return atanl(v); }
// Nearest whole number, a tie to the even one (the default rounding mode).
inline X Nearest(X v) { return rintl(v); }
inline X FloorX(X v) { return floorl(v); }

}  // namespace orbeline
#endif

#include <cstdint>
#include <cstring>

namespace orbeline {

#if !defined(ORBELINE_ARITHMETIC_HEADER)
// The low 16 bits of the 32-bit floor of v: truncated, then one down for a
// negative fraction. Outside the 32-bit range and for a NaN the truncation
// is the lowest 32-bit integer, as x86-64's conversion gives it; C++ leaves
// that case open (64-bit ARM saturates), so it is written out here.
inline int16_t FloorToInt(Real v) {
  const int32_t t = v >= -0x1p31f && v < 0x1p31f ? int32_t(v) : std::numeric_limits<int32_t>::min();
  return int16_t(uint32_t(t) - uint32_t(v < Real(t)));
}
#endif

// True when v lies farther than clearance from both halfway points around
// f = float(v): then every value within clearance of v rounds to f too.
inline bool ClearOfHalfway(double v, float f, double clearance) {
  if (v == 0) return true;
  const double a = std::fabs(v);
  const float af = std::fabs(f);
  uint32_t bits;
  std::memcpy(&bits, &af, sizeof bits);
  if (bits == 0) return false;
  const uint32_t upBits = bits + 1, downBits = bits - 1;
  float up, down;
  std::memcpy(&up, &upBits, sizeof up);
  std::memcpy(&down, &downBits, sizeof down);
  return (double(af) + up) / 2 - a > clearance && a - (double(af) + down) / 2 > clearance;
}

}  // namespace orbeline
