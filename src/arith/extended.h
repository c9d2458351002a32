// The working precision of every expression: a 64-bit significand, round to
// nearest even. Operands are widened to X, results are rounded to Real, the
// single precision of every stored real, only where a named value is stored.
#pragma once

#include <cmath>
#include <limits>

// The two types, X and Real, with Sqrt, Atan, Nearest and FloorX for X and
// FloorToInt for Real. The program's are in arith/working_types.h; a build
// outside the program (the operation counts of the time model) puts its own
// header of that name ahead of this folder on its include path.
#include "arith/working_types.h"

#include <cstdint>
#include <cstring>

namespace orbeline {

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
