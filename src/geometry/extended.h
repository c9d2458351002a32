// The working precision of every expression: a 64-bit significand, round to
// nearest even. Operands are widened to X, results are rounded to float only
// where a named value is stored.
#pragma once

#include <cmath>
#include <limits>

namespace orbeline {

using X = long double;
static_assert(std::numeric_limits<X>::digits == 64,
              "the arithmetic needs a long double with a 64-bit significand");

inline X Sqrt(X v) { return sqrtl(v); }
inline X Atan(X v) { return atanl(v); }
// Nearest whole number, a tie to the even one (the default rounding mode).
inline X Nearest(X v) { return rintl(v); }
inline X FloorX(X v) { return floorl(v); }

}  // namespace orbeline
