// Ray-sphere roots of t^2 + b t + c = 0 for a unit ray direction.
#pragma once

#include <cmath>
#include <cstdint>

#include "arith/extended.h"

namespace orbeline {

constexpr int16_t rootsNone = 0, rootsGraze = 1, rootsCross = 2;

// 0: no usable hit. 1: a graze, b = -b/2 (any sign). 2: b = the nearest
// root above 0.1, c = the far root.
inline int16_t SphereRoots(float& b, float& c) {
  const float disc = float(X(b) * b - X(4) * c);
  if (disc < 0) return rootsNone;
  if (disc <= 0.01f) {
    b = float(X(b) * -0.5f);
    return rootsGraze;
  }
  const float s = std::sqrt(disc);  // one operation: rounds as at working precision
  c = float((-X(b) + s) * 0.5f);
  b = float((-X(b) - s) * 0.5f);
  if (c <= 0.1f && b <= 0.1f) return rootsNone;
  if (b <= 0.1f) b = c;
  return rootsCross;
}

}  // namespace orbeline
