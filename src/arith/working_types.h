// The program's working types: X, the working precision of every
// expression, and Real, the single precision of every stored real.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "arith/power_chain.h"

// Where long double is not the x87 format (64-bit ARM, WebAssembly), a
// software type with the same bits; ORBELINE_SOFT_EXTENDED asks for it
// anywhere. The build's configure step makes the choice and says which.
#if !defined(ORBELINE_SOFT_EXTENDED) && \
    !((defined(__x86_64__) || defined(__i386__)) && __LDBL_MANT_DIG__ == 64)
#define ORBELINE_SOFT_EXTENDED 1
#endif

#if defined(ORBELINE_SOFT_EXTENDED)
#include "arith/extended_soft.h"

namespace orbeline {
using Real = float;
using X = SoftExtended;  // with Sqrt, Atan, Nearest and FloorX beside it
// a0 b0 + a1 b1 + a2 b2, left to right, by the type's short path for floats.
ORBELINE_SOFT_INLINE X SumOfProducts(Real a0, Real b0, Real a1, Real b1, Real a2, Real b2) {
  return X::SumOfProducts(a0, b0, a1, b1, a2, b2);
}
// x^n for a stored real, by PowerBySquaringOf's products.
template <unsigned n>
X PowerBySquaring(Real x) {
  return X::PowerOfFloat<n>(x);
}
// The soft type's sticky flags stand for the x87 unit's.
inline constexpr bool softFlagsInUse = true;
// The x87 unit's register stack is not used: nothing to let go of.
inline void ReloadLater(Real&) {}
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
// a0 b0 + a1 b1 + a2 b2, left to right.
inline X SumOfProducts(Real a0, Real b0, Real a1, Real b1, Real a2, Real b2) {
  return X(a0) * b0 + X(a1) * b1 + X(a2) * b2;
}
// x^n for a stored real, by PowerBySquaringOf's products.
template <unsigned n>
X PowerBySquaring(Real x) {
  return PowerBySquaringOf<n>(X(x));
}
inline constexpr bool softFlagsInUse = false;
// The compiler forgets what v holds, so that its next uses load it again
// from memory rather than hold its widened copy on the x87 register stack
// across the code between, to be popped unused at the end.
inline void ReloadLater(Real& v) { asm("" : "+g"(v)); }

}  // namespace orbeline
#endif

namespace orbeline {

// The 32-bit truncation of v. Outside the 32-bit range and for a NaN it is
// the lowest 32-bit integer, as x86-64's conversion gives it; C++ leaves
// that case open (64-bit ARM saturates), so it is written out here, and
// taken from the conversion instruction itself where it is x86-64's.
inline int32_t TruncateTo32(Real v) {
#if defined(__SSE__)
  using FloatLane = float __attribute__((vector_size(16)));
  return __builtin_ia32_cvttss2si(FloatLane{v, 0, 0, 0});
#else
  return v >= -0x1p31f && v < 0x1p31f ? int32_t(v) : std::numeric_limits<int32_t>::min();
#endif
}

// The low 16 bits of the 32-bit floor of v: truncated, then one down for a
// negative fraction.
inline int16_t FloorToInt(Real v) {
  const int32_t t = TruncateTo32(v);
  return int16_t(uint32_t(t) - uint32_t(v < Real(t)));
}

// FloorToInt of a v that is not below 0 (or is a NaN): the truncation's.
inline int16_t FloorOfNonNegative(Real v) { return int16_t(TruncateTo32(v)); }

}  // namespace orbeline
