// Whether a double rounds to the same float as every value near it: the
// check that lets a step taken in double stand for the working precision's.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "arith/extended.h"

namespace orbeline {

// A finite v lies farther than `units` units of its last place from both
// halfway points between the floats around it, so does every value within
// units 2^-53 |v| of it (32: 2^-48 |v|), and all of them round to
// float(v): in the normal float range a halfway point is where the 29 bits
// of v's significand below a float's are 1 followed by zeros, the last one
// of a binade too, and |v| < 2^(e + 1) for v's binade 2^e, whose last place
// is 2^(e - 52).
template <uint32_t units = 32>
inline bool ClearOfFloatHalfway(double v) {
  static_assert(units > 0 && units < 0x10000000u);
  const double a = std::fabs(v);
  if (!(a >= 0x1p-125)) return false;
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const uint32_t below = uint32_t(bits) & 0x1fffffff;
  return below - (0x10000000u - units) > 2 * units;
}

// float(v), where every value within units 2^-53 |v| of v rounds to it as
// well (ClearOfFloatHalfway) and none of them overflows the floats (a flag
// of the working steps): below 2^127.
template <uint32_t units = 32>
inline bool ClearFloat(double v, Real& f) {
  if (!(std::fabs(v) < 0x1p127 && ClearOfFloatHalfway<units>(v))) return false;
  f = float(v);
  return true;
}

}  // namespace orbeline
